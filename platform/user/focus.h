// Focus, activation and the real window's state as the window system keeps
// them.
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

// What the real window reports of a change the user made to it.
void OnNativeResize(HWND window, int width, int height);
void OnNativeMove(HWND window, int x, int y);
void OnNativeClose(HWND window);
void OnNativeActivate(HWND window);

}  // namespace user
