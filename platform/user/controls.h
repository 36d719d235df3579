// The built-in control classes BUTTON, EDIT and STATIC.
#pragma once

#include "platform/user/window.h"

namespace user {

// The window procedure of the three classes.
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends the parent WM_COMMAND with the control's identifier and `code`.
void NotifyParent(const Window& control, WORD code);
// A click on a button as the user makes it: state change for automatic
// buttons, then BN_CLICKED to the parent.
void ClickControl(HWND control);

}  // namespace user
