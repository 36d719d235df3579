/*
 * Fills one WNDCLASS for both window classes, which differ only in name, style bits and icon, and
 * registers it. The instance handle and the program name come from theApp, so theApp must be set
 * before either class is registered.
 */
#include "framework/window_classes.h"

#include "framework/application.h"
#include "framework/startup_failure.h"
#include "framework/window_proc.h"

namespace {

// One window word holds the object reference.
constexpr SHORT kObjectWordBytes = 2;

void Register(LPCSTR className, UINT style, HICON hIcon, LPCSTR failure) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = KELWINDOWPROC;
    wc.cbClsExtra = 0;
    // Windows zeroes these bytes for a new window, and KELWINDOWPROC takes a zero there to mean
    // that no object is bound yet.
    wc.cbWndExtra = kObjectWordBytes;
    wc.hInstance = theApp->hInstance;
    wc.hIcon = hIcon;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index + 1 in place of a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = className;
    if (RegisterClass(&wc) == 0) {
        StartupFailure(failure, theApp->name);
    }
}

}  // namespace

void RegisterMainClass(HICON hIcon) {
    Register("KELW_Main", CS_HREDRAW | CS_VREDRAW, hIcon, "Cannot register class: KELW_Main");
}

void RegisterScrollClass() {
    // Without CS_DBLCLKS a double click would arrive as two plain button presses.
    Register("KELW_Scroll", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr,
             "Cannot register class: KELW_Scroll");
}
