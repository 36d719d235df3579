#include "platform/user/modal_loop.h"

#include "platform/user/focus.h"
#include "platform/user/window_table.h"

namespace user {

namespace {

int g_depth = 0;

}  // namespace

int ModalDepth() {
    return g_depth;
}

void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND dialog) {
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }
    } depth;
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
        // The owner's window is active again and the focus back in it, where
        // it was before if that window is still there.
        SetActive(TopLevelOf(owner));
        if (!IsDescendant(owner, GetFocus()))
            SetFocus(owner);
    }
}

}  // namespace user
