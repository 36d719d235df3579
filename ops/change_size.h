#pragma once

#include "platform/win16.h"

class DibWindow;

// Stretches, shrinks or mirrors the image to a size chosen in a dialog. The
// result takes the display's bit count.
void ChangeSize(DibWindow* window);

// The dialog procedure of "SizeDlg".
BOOL SIZEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
