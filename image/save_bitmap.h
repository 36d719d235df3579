#pragma once

#include "platform/win16.h"

class DibWindow;

// File Save and Save As: writes the image as a BMP file, asking for a file
// name first when `saveAs` is set. True when the file was written and the
// image counts as saved.
BOOL SaveBitmap(DibWindow* window, BOOL saveAs);
