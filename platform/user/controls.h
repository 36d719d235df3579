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

// Reported by the backend. A control pressed from outside the window
// system's input (an assistive technology's action): the click is posted, to
// run as a user's would.
void OnNativeClick(HWND control);
// The text of an edit field after any change its widget made: the window
// keeps a copy.
void OnNativeEditText(HWND edit, std::string text);

}  // namespace user
