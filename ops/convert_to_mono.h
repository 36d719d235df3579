#pragma once

#include "platform/win16.h"

class DibWindow;

// Turns the image into a one-bit black-and-white image: asks for a threshold
// on the colour table, or hands over to dithering every pixel.
void ConvertToMono(DibWindow* window);

// The dialog procedure of "MonoDlg".
BOOL MONODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
