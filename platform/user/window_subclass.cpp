// Subclassing: a window procedure replaced, the old one called on.
#include "platform/user/window_table.h"

// Lets a program replace a window's procedure and pass messages on to the former one.
// SetWindowLongPtr returns the old procedure as an integer, which the replacement casts back and
// gives to CallWindowProc.
LONG_PTR GetWindowLongPtr(HWND window, SHORT index) {
    const user::Window* w = user::Lookup(window);
    if (!w || index != GWLP_WNDPROC)
        return 0;
    return reinterpret_cast<LONG_PTR>(w->proc);
}

LONG_PTR SetWindowLongPtr(HWND window, SHORT index, LONG_PTR value) {
    user::Window* w = user::Lookup(window);
    if (!w || index != GWLP_WNDPROC || value == 0)
        return 0;
    const WNDPROC old = w->proc;
    w->proc = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<LONG_PTR>(old);
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A destroyed window fails the lookup, so its old procedure is not run.
    if (!proc || !user::Lookup(window))
        return 0;
    return proc(window, message, wParam, lParam);
}
