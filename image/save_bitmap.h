#pragma once

#include "platform/win16.h"

class DibWindow;

enum class SaveOutcome {
    Saved,         // the file holds the image
    NotWritten,    // the dialog was cancelled, or the file could not be made
    WritingError,  // the writing began: the file may hold neither image
};

// File Save and Save As: writes the image as a BMP file, asking for a file
// name first when `saveAs` is set.
SaveOutcome SaveBitmap(DibWindow* window, BOOL saveAs);
