#pragma once

#include "platform/win16.h"

class DibWindow;

// Edits the colour table entry by entry in a dialog.
void ChangePalette(DibWindow* window);

// The dialog procedure of "PaletteDlg".
BOOL PALETTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
