// Accelerator translation: the command goes to the window as a menu choice
// would, after the popup holding it has had WM_INITMENUPOPUP, and not at all
// when the item is grayed.
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource_registry.h"
#include "platform/user/window_table.h"

namespace {

// Walks the accelerator table in order and lets the first entry that fits the key message settle
// the outcome; later entries are not tried, even when its command is held back. The modifiers come
// from bits of the message's lParam, not from the keyboard. A result of 1 means the key was used
// up, not that a command was sent, while 0 means no entry applied.
bool Matches(const ACCEL& a, const MSG& msg) {
    const DWORD lp = static_cast<DWORD>(msg.lParam);
    const bool alt = (lp & user::kKeyAlt) != 0;
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        if (a.key != msg.wParam)
            return false;
        const bool ctrl = (lp & user::kKeyCtrl) != 0;
        const bool shift = (lp & user::kKeyShift) != 0;
        // Modifiers must agree both ways: an entry with FCONTROL alone fails while Shift is also
        // down.
        return ctrl == ((a.fVirt & FCONTROL) != 0) && shift == ((a.fVirt & FSHIFT) != 0) &&
               alt == ((a.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    if (a.key != msg.wParam)
        return false;
    return alt == ((a.fVirt & FALT) != 0);
}

}  // namespace

SHORT TranslateAccelerator(HWND window, HACCEL accel, const MSG* msg) {
    const user::AccelResource* table = user::LookupAccel(accel);
    if (!table || !msg || !user::Lookup(window))
        return 0;
    for (std::size_t i = 0; i < table->count; ++i) {
        const ACCEL& a = table->entries[i];
        if (!Matches(a, *msg))
            continue;
        const HMENU menu = GetMenu(window);
        int index = -1;
        UINT state = 0;
        // A command missing from the menu skips the gray check and is still sent.
        if (menu && user::FindCommand(menu, a.cmd, &index, nullptr, &state)) {
            user::InitPopup(window, index);
            // WM_INITMENUPOPUP may have changed the menu, so its handle and the item's state are
            // fetched afresh.
            if (!user::FindCommand(GetMenu(window), a.cmd, &index, nullptr, &state))
                return 1;
            if (state & (MF_GRAYED | MF_DISABLED))
                return 1;
        }
        const user::Window* w = user::Lookup(window);
        if (!w || !w->enabled)
            return 1;
        SendMessage(window, WM_COMMAND, a.cmd, MAKELONG(0, 1));
        // The command may have destroyed the window.
        if (user::Lookup(window))
            user::RefreshMenusWhenIdle(window, false);
        return 1;
    }
    return 0;
}
