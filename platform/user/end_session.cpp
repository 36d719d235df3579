#include "platform/user/end_session.h"

#include "platform/qt/qt_session.h"
#include "platform/user/window_table.h"

#include <new>
#include <vector>

namespace user {

bool EndSession() {
    std::vector<HWND> windows;
    try {
        windows = TopLevelWindows();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Windows after the first refusal are not asked and not told.
    std::vector<HWND>::size_type asked = 0;
    bool mayEnd = true;
    while (asked < windows.size()) {
        HWND window = windows[asked++];
        // A window asked earlier may have destroyed others.
        if (!IsWindow(window))
            continue;
        if (SendMessage(window, WM_QUERYENDSESSION, 0, 0) == 0) {
            mayEnd = false;
            break;
        }
    }
    const WPARAM ending = mayEnd ? TRUE : FALSE;
    for (std::vector<HWND>::size_type i = 0; i < asked; ++i) {
        if (IsWindow(windows[i]))
            SendMessage(windows[i], WM_ENDSESSION, ending, 0);
    }
    return mayEnd;
}

void InstallEndSession() {
    qtbackend::InstallSessionHook(&EndSession);
}

}  // namespace user
