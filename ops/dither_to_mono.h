#pragma once

#include "platform/win16.h"

class DibWindow;

// Turns the image into a one-bit black-and-white image by dithering every
// pixel, row by row under a progress dialog that offers Cancel.
void DitherToMono(DibWindow* window);

// The dialog procedure of the progress dialog "DitheringDlg".
BOOL DITHERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Paints row `row` of the bitmap selected into `monoDC` pixel by pixel: the
// brush of each pixel's colour in `colourDC`, on a one-bit surface, gives
// its bit.
void DitherRow(HDC colourDC, HDC monoDC, LONG row, LONG width);
