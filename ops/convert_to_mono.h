#pragma once

#include "platform/win16.h"

class DibWindow;

// Turns the image into a one-bit black-and-white image: asks for a threshold
// on the colour table, or hands over to dithering every pixel.
void ConvertToMono(DibWindow* window);

// The dialog procedure of "MonoDlg".
BOOL MONODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Monochromatic by threshold once the dialog is answered, for an image
// with a colour table whose sizes fit a device bitmap: the rows set into a
// one-bit bitmap through a copy of the table made black and white by
// `threshold` (a sum of blue, green and red up to three times it is black),
// then read back into a new block, whose handle is stored in `*dib`; the
// old block is left as it was, to the caller. False, with `*dib` unchanged,
// when memory runs out.
bool ThresholdDib(HGLOBAL* dib, SHORT threshold);
