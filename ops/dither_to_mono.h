#pragma once

#include "platform/win16.h"

class DibWindow;

// Turns the image into a one-bit black-and-white image by dithering every
// pixel, row by row under a progress dialog that offers Cancel.
void DitherToMono(DibWindow* window);

// The dialog procedure of the progress dialog "DitheringDlg".
BOOL DITHERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
