#pragma once

#include "platform/win16.h"

class DibWindow;

// Turns the image into a one-bit black-and-white image: asks for a threshold
// on the colour table, or hands over to dithering every pixel.
void ConvertToMono(DibWindow* window);

// The dialog procedure of "MonoDlg".
BOOL MONODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A copy of the header and the colour-table entries present in the image
// block, every entry made black (a sum of blue, green and red up to three
// times `threshold`) or white, in a block of its own so that the graphics
// calls read no further than it. Null when no memory.
HGLOBAL ThresholdTable(const BYTE* block, DWORD blockSize, SHORT threshold);
