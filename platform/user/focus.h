// Focus and activation as the window system keeps them.
#pragma once

#include "platform/win16.h"

namespace user {

// The window with the keyboard focus; null for none.
HWND FocusWindow();
// Forgets a destroyed window as the focus or active window.
void ForgetFocus(HWND destroyed);
// Makes a top-level window the active one; it takes the focus unless the
// focus is already inside it.
void SetActive(HWND window);

}  // namespace user
