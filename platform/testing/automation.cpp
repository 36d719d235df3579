// The automation interface for tests: input through the real paths and
// read-back of what windows show.
#include "platform/testing/automation.h"

#include "platform/gdi/surface.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/testing/foreign_clipboard.h"
#include "platform/qt/testing/real_input.h"
#include "platform/user/backend.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls.h"
#include "platform/user/focus.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/painting.h"
#include "platform/testing/stand_in.h"
#include "platform/user/window_class.h"
#include "platform/user/window_lifetime.h"
#include "platform/user/window_system.h"
#include "platform/user/window_table.h"

#include <cstdlib>

namespace automation {

// The order matters: Qt reads QT_QPA_PLATFORM while the application is created, so the default
// must be set before. A value already in the environment is kept, which lets the same test run on
// a visible desktop.
void InitRuntime(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtbackend::EnsureApplication(argc, argv);
    user::InitWindowSystem();
    InstallStandIn();
}

void Reset() {
    InstallStandIn();
    // The dialog handler and the waiting dialogs go before any window is destroyed, so none is
    // started for a dialog that is going away. The other handlers stay until ResetStandIn below
    // and can still answer a message box that a window opens while it is destroyed.
    ForgetDialogs();
    // Window procedures may create new windows while others are destroyed, so the sweep repeats.
    // Four rounds at most keep a program that always makes another one from hanging the reset.
    for (int round = 0; round < 4; ++round) {
        const std::vector<HWND> all = user::AllWindows();
        if (all.empty())
            break;
        for (HWND h : all) {
            // The list is a snapshot, and destroying one window can take others with it, so each
            // handle is looked up again before use.
            const user::Window* w = user::Lookup(h);
            if (w && !(w->style & WS_CHILD))
                DestroyWindow(h);
        }
        // The second pass takes whatever the top-level windows left behind, child windows
        // included.
        for (HWND h : user::AllWindows())
            DestroyWindow(h);
    }
    // Classes go after the windows made from them, and the queue is emptied after the destruction,
    // which may itself have posted messages.
    user::RemoveProgramClasses();
    user::ResetMenus();
    user::ClearQueue();
    user::ResetIdleHooks();
    ResetStandIn();
    user::ResetClipboard();
    SetFocus(nullptr);
    user::SetActive(nullptr);
    qtbackend::Pump(false);
    // Comes last, after the pump, which can still run events.
    user::FreeDeadWindows();
}

void SetIdleHook(std::function<bool()> hook) {
    user::AddIdleHook(std::move(hook));
}

void ProcessPending(HWND frame, HACCEL accel) {
    MSG msg;
    // The limit ends the loop when a window keeps posting to itself and the queue never runs dry.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            return;
        if (msg.message == WM_QUIT) {
            // PeekMessage has taken WM_QUIT out of the queue; it is posted again so that the loop
            // around this call also ends, with the same exit code.
            PostQuitMessage(static_cast<SHORT>(msg.wParam));
            return;
        }
        if (frame && accel && TranslateAccelerator(frame, accel, &msg)) {
            // The key message is still dispatched, as in the main loop.
        }
        // Dialog keys go through the dialog manager, as in a dialog's loop.
        const user::Window* top = user::Lookup(user::TopLevelOf(msg.hwnd));
        // A message for a control is traced up to its dialog. One that IsDialogMessage has handled
        // must not be dispatched a second time.
        if (top && top->kind == user::Kind::Dialog && IsDialogMessage(top->handle, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void ClickButton(HWND dialog, SHORT id) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    const user::Window* c = user::Lookup(control);
    // Button kinds other than push, default push and owner-drawn take the focus before the click,
    // so a program sees the focus change first.
    if (c && c->kind == user::Kind::Button && c->buttonKind != user::ButtonKind::Push &&
        c->buttonKind != user::ButtonKind::DefPush &&
        c->buttonKind != user::ButtonKind::OwnerDraw) {
        SetFocus(control);
    }
    user::ClickControl(control);
}

// Only posts, so nothing has happened yet on return; a message loop or ProcessPending must run.
// With alt set, the pair becomes WM_SYSKEYDOWN and WM_SYSKEYUP. The last KeyLParam argument tells
// the release from the press.
void SendKey(WORD virtualKey, bool ctrl, bool shift, bool alt, HWND target) {
    const HWND to = target ? target : user::kToFocus;
    const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = alt ? WM_SYSKEYUP : WM_KEYUP;
    PostMessage(to, down, virtualKey, user::KeyLParam(0, ctrl, shift, alt, false));
    PostMessage(to, up, virtualKey, user::KeyLParam(0, ctrl, shift, alt, true));
}

MenuItemState InspectMenuItem(HWND frame, UINT command) {
    MenuItemState s{false, false, false};
    int index = -1;
    UINT state = 0;
    if (!user::FindCommand(GetMenu(frame), command, &index, nullptr, &state))
        return s;
    // The first search only finds which popup holds the command. The program may gray, check or
    // remove items while the popup is initialised, so the state is read again afterwards, and a
    // command removed there counts as not found.
    user::InitPopup(frame, index);
    if (!user::FindCommand(GetMenu(frame), command, &index, nullptr, &state))
        return s;
    s.found = true;
    s.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    s.checked = (state & MF_CHECKED) != 0;
    return s;
}

// The popup is initialised even when the choice is then refused. True means that WM_COMMAND is in
// the queue, not that it has been handled.
bool ChooseMenuCommand(HWND frame, UINT command) {
    const MenuItemState s = InspectMenuItem(frame, command);
    if (!s.found || s.grayed || !IsWindowEnabled(frame))
        return false;
    return PostMessage(frame, WM_COMMAND, static_cast<WPARAM>(command), 0) != FALSE;
}

void ClickClient(HWND window, SHORT x, SHORT y) {
    if (!user::Lookup(window))
        return;
    POINT p{x, y};
    // Taken once before the press, so press and release report the same screen point even if the
    // window moves in between.
    ClientToScreen(window, &p);
    user::OnNativeMouse(window, WM_LBUTTONDOWN, x, y, p.x, p.y);
    user::OnNativeMouse(window, WM_LBUTTONUP, x, y, p.x, p.y);
}

void ScrollBarAction(HWND window, SHORT bar, WPARAM code, SHORT pos) {
    const user::Window* w = user::Lookup(window);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return;
    // A real scroll bar is driven when there is one; otherwise the notifications are made by hand
    // below.
    if (qtbackend::testing::DriveRealScrollBar(window, bar, code, pos))
        return;
    user::OnNativeScroll(window, bar, code, pos);
    // A finished action is followed by SB_ENDSCROLL: SB_LINEDOWN gives SB_LINEDOWN, then
    // SB_ENDSCROLL. SB_THUMBTRACK is the middle of a drag and gets none.
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL) {
        user::OnNativeScroll(window, bar, SB_ENDSCROLL, 0);
    }
}

void ResizeWindow(HWND frame, SHORT width, SHORT height) {
    const user::Window* w = user::Lookup(frame);
    if (!w || (w->style & WS_CHILD))
        return;
    qtbackend::testing::ResizeRealWindow(frame, width, height);
}

void ClickCloseBox(HWND frame) {
    user::OnNativeClose(frame);
}

bool ReadClientPixels(HWND window, const RECT& rect, std::vector<std::uint32_t>& out) {
    out.clear();
    user::Window* w = user::Lookup(window);
    if (!w || !user::EnsureSurface(*w))
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An empty rectangle is no failure: the result is true with no pixels.
    if (width <= 0 || height <= 0)
        return true;
    try {
        out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Pixels outside the backing store read as white, as the widget shows them.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width), 0xFFFFFFFFu);
    const int sw = gdi::SurfaceWidth(w->surface);
    const int sh = gdi::SurfaceHeight(w->surface);
    for (int y = 0; y < height; ++y) {
        const int sy = rect.top + y;
        std::fill(row.begin(), row.end(), 0xFFFFFFFFu);
        if (sy >= 0 && sy < sh && sy < w->clientHeight) {
            // Clips the row to surface and client area, then copies to the matching offset. With
            // rect.left = -2, rect.right = 5 and a surface and client 3 wide, left is 0 and right
            // is 3: three pixels land at row[2] to row[4], and the two on either side stay white.
            const int left = std::max<int>(rect.left, 0);
            const int right = std::min({static_cast<int>(rect.right), sw, w->clientWidth});
            if (left < right) {
                const RECT area{static_cast<SHORT>(left), static_cast<SHORT>(sy),
                                static_cast<SHORT>(right), static_cast<SHORT>(sy + 1)};
                gdi::SurfaceToArgb(w->surface, area, row.data() + (left - rect.left),
                                   static_cast<std::ptrdiff_t>(width));
            }
        }
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without padding, so pixel (x, y) is at y * width + x; the
            // mask clears the alpha byte.
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(x)] & 0x00FFFFFFu;
        }
    }
    return true;
}

std::vector<HWND> TopLevelWindows() {
    return user::TopLevelWindows();
}

std::string WindowText(HWND window) {
    const user::Window* w = user::Lookup(window);
    return w ? w->text : std::string();
}

void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types) {
    qtbackend::testing::PutForeignClipboard(types);
}

std::vector<std::string> DesktopClipboardTypes() {
    return qtbackend::ClipboardTypes();
}

std::vector<std::uint8_t> DesktopClipboardBytes(const std::string& type) {
    return qtbackend::testing::ClipboardBytes(type);
}

}  // namespace automation
