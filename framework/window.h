// The base of every window object: one system window bound to one object.
#pragma once

#include "platform/win16.h"

class Window {
  public:
    Window() = default;
    // Ends the object only: the system window is left alone.
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Invalidates `rect` (client coordinates; null: the whole client area),
    // always erasing the background.
    virtual void Invalidate(const RECT* rect);
    // Default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    void Show(SHORT nCmdShow);

    HWND hwnd = nullptr;
};
