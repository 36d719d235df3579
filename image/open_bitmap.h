#pragma once

#include "platform/win16.h"

class DibWindow;

// File Open: lets the user choose a .BMP file, discards the current image,
// reads the file into a new packed DIB block and makes it the document. Every
// outcome ends with a notice to the view.
void OpenBitmap(DibWindow* window);

// The same with the first file of `drop` as the choice, refused as the
// dialog refuses a choice.
void OpenDroppedBitmap(DibWindow* window, HDROP drop);
