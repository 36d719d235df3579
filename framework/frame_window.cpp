/*
 * Creates the main window and ties its end to the message loop: WM_DESTROY posts a WM_QUIT
 * carrying 0, which Application::Run then returns.
 */
#include "framework/frame_window.h"

#include "framework/application.h"
#include "framework/startup_failure.h"

FrameWindow::FrameWindow(LPCSTR title, HMENU hMenu) {
    // The object itself travels as the creation parameter; theApp must already be set.
    HWND created =
        CreateWindow("KELW_Main", title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0,
                     CW_USEDEFAULT, 0, nullptr, hMenu, theApp->hInstance, this);
    hwnd = created;
    if (hwnd == nullptr) {
        StartupFailure("Cannot create main window", theApp->name);
    }
}

LRESULT FrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
}
