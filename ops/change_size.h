#pragma once

#include "platform/win16.h"

class DibWindow;

// Stretches, shrinks or mirrors the image to a size chosen in a dialog. The
// result takes the display's bit count.
void ChangeSize(DibWindow* window);

// The dialog procedure of "SizeDlg".
BOOL SIZEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The image that a size change makes: the 40-byte header of `width` x
// `height` pixels at `bitCount` bits, the colour count (none from 24 bits
// up), the bytes of header and table (16-bit), and of the rows (32-bit).
struct SizeLayout {
    BITMAPINFOHEADER header;
    WORD colors;
    WORD headBytes;
    DWORD pixelBytes;
};
SizeLayout SizeLayoutOf(SHORT width, SHORT height, WORD bitCount);
