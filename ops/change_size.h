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
// then read back into a new block, whose handle is stored in `*dib`; the old
// block is left as it was, to the caller. False, with `*dib` unchanged and
// nothing new kept, when the bitmap or the new block cannot be had or locked.
bool StretchDib(HGLOBAL* dib, SHORT width, SHORT height, WORD mirrorHoriz, WORD mirrorVert,
                SHORT mode);
