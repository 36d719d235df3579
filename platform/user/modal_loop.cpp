#include "platform/user/modal_loop.h"

namespace user {

void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND dialog) {
    const bool wasEnabled = owner && IsWindowEnabled(owner);
    if (wasEnabled)
        EnableWindow(owner, FALSE);
    MSG msg;
    while (!done()) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<SHORT>(msg.wParam));
            break;
        }
        if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (wasEnabled) {
        EnableWindow(owner, TRUE);
        SetFocus(owner);
    }
}

}  // namespace user
