#pragma once

#include "platform/win16.h"

class DibWindow;

// Stretches, shrinks or mirrors the image to a size chosen in a dialog. The
// result takes the display's bit count.
void ChangeSize(DibWindow* window);

// The dialog procedure of "SizeDlg".
BOOL SIZEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What Change Size does once its dialog is answered, under the wait cursor:
// the image in `*dib` stretched with `mode` (mirrored by negative extents)
// into a device bitmap of `width` x `height` pixels in the display's format,
// then read back into the block resized to the new image, whose handle is
// stored in `*dib`. False, with the image unchanged, when the bitmap or the
// larger block cannot be had; false too when the resized block cannot be
// locked (it then holds the old bytes as far as they fit).
bool StretchDib(HGLOBAL* dib, SHORT width, SHORT height, WORD mirrorHoriz, WORD mirrorVert,
                SHORT mode);
