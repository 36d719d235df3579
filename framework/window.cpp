/*
 * Passes invalidation, default handling and showing to the system through hwnd, which derived
 * constructors set.
 */
#include "framework/window.h"

void Window::Invalidate(const RECT* rect) {
    InvalidateRect(hwnd, rect, TRUE);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Window::Show(SHORT nCmdShow) {
    ShowWindow(hwnd, nCmdShow);
}
