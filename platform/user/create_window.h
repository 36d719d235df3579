// Window creation for the parts of the window system that make windows of
// their own kinds (dialogs).
#pragma once

#include "platform/user/window.h"

#include <functional>

namespace user {

// CreateWindow with a hook that fills fields before the widgets exist.
HWND CreateWindowOfKind(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param,
                        const std::function<void(Window&)>& prepare);

}  // namespace user
