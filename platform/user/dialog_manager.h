// The dialog manager as the rest of the window system sees it: the dialog
// class and its procedure, and the classic rule that the static text before
// a control names it.
#pragma once

#include "platform/win16.h"

namespace user {

constexpr const char* kDialogClass = "#32770";

// The window procedure of the dialog class: the dialog procedure first, then
// the default handling.
LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The static text just before `control` among its siblings, which names it
// (and whose mnemonic focuses it); null for none.
HWND LabelBefore(HWND control);

}  // namespace user
