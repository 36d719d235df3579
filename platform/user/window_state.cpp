// Window state: visibility, geometry, text, window words, input state, focus.
#include "platform/user/focus.h"

#include "platform/user/backend.h"
#include "platform/user/controls.h"
#include "platform/user/interposer.h"
#include "platform/user/message_queue.h"
#include "platform/user/painting.h"
#include "platform/user/window_layout.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace user {

namespace {

// Changes the state of windows and tells both sides: the backend through its Apply calls, the
// window procedure through messages. The API functions look up the handle, update the Window
// object and then notify, while the OnNative functions take in what the real window did and post
// their messages instead of sending them. The focus and active handles are shared by all of this
// and are looked up again before they are reported. A sent message may destroy the window, so code
// that goes on using the object afterwards has to test its dead flag.
HWND g_focus = nullptr;
// The focus normally lies in this window or in a child of it; SetActive and SetFocus each call the
// other to keep it so.
HWND g_active = nullptr;

// WM_SIZE goes first and its handler may destroy the window, hence the dead test before WM_MOVE.
// WM_MOVE carries the corner of the client area: x 10 with clientX 1 is sent as 11.
void SendMoveAndSize(Window& w, bool moved, bool sized, int oldW, int oldH) {
    if (sized)
        ClientSizeChanged(w, oldW, oldH, true);
    if (moved && !w.dead) {
        SendMessage(
            w.handle, WM_MOVE, 0,
            MAKELONG(static_cast<WORD>(w.x + w.clientX), static_cast<WORD>(w.y + w.clientY)));
    }
}

}  // namespace

HWND FocusWindow() {
    return Lookup(g_focus) ? g_focus : nullptr;
}

// Clears the handles silently: no WM_KILLFOCUS is sent for the destroyed window.
void ForgetFocus(HWND destroyed) {
    if (g_focus == destroyed)
        g_focus = nullptr;
    if (g_active == destroyed)
        g_active = nullptr;
}

void SetActive(HWND window) {
    // Stored before SetFocus is called below, because SetFocus calls SetActive whenever the
    // top-level window is not yet the active one, and the two would otherwise call each other
    // again.
    g_active = window;
    Window* w = Lookup(window);
    if (!w)
        return;
    qtbackend::Activate(*w);
    // An activated window takes the focus unless it is already inside.
    if (w->enabled && !IsDescendant(window, FocusWindow()))
        SetFocus(window);
}

void OnNativeResize(HWND window, int width, int height) {
    Window* w = Lookup(window);
    // MoveWindow stores the new size before it reaches the backend, so a native report of that
    // same size ends here.
    if (!w || (w->width == width && w->height == height))
        return;
    const int oldW = w->clientWidth;
    const int oldH = w->clientHeight;
    w->width = width;
    w->height = height;
    w->minMaxStale = true;
    // The false keeps Relayout from moving the real window, which already has this size.
    if (Relayout(*w, false) || oldW != w->clientWidth || oldH != w->clientHeight) {
        // The surface and invalid list follow at once; only WM_SIZE waits in the queue.
        ClientSizeChanged(*w, oldW, oldH, false);
        PostInternal(
            window, WM_SIZE, SIZE_RESTORED,
            MAKELONG(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
    }
}

void OnNativeMove(HWND window, int x, int y) {
    Window* w = Lookup(window);
    if (!w || (w->x == x && w->y == y))
        return;
    w->x = x;
    w->y = y;
    PostInternal(window, WM_MOVE, 0,
                 MAKELONG(static_cast<WORD>(x + w->clientX), static_cast<WORD>(y + w->clientY)));
}

void OnNativeClose(HWND window) {
    Window* w = Lookup(window);
    // A disabled window, such as one behind a modal dialog, ignores the close button. Otherwise
    // the window procedure decides what WM_CLOSE does.
    if (!w || !w->enabled)
        return;
    PostInternal(window, WM_CLOSE, 0, 0);
}

void OnNativeActivate(HWND window) {
    // Only records the change: the real window is already active, so the backend is not called and
    // the focus is not moved.
    if (Lookup(window))
        g_active = window;
}

}  // namespace user

BOOL IsWindow(HWND window) {
    return user::Lookup(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, SHORT cmdShow) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return FALSE;
    const BOOL was = w->visible ? TRUE : FALSE;
    const bool show = cmdShow != SW_HIDE;
    if (show == w->visible) {
        if (show && !(w->style & WS_CHILD))
            user::SetActive(window);
        // The result is the earlier visibility, not success: FALSE also comes back when a hidden
        // window has just been shown.
        return was;
    }
    if (show && !(w->style & WS_CHILD)) {
        // Asked again: during creation the ask comes before a framework
        // window's object is bound. The real window has the answer before
        // it appears.
        user::ApplyMinMax(*w);
        // The WM_GETMINMAXINFO handler may have destroyed the window.
        if (w->dead)
            return was;
    }
    w->visible = show;
    qtbackend::ApplyVisible(*w);
    if (show) {
        user::AddInvalid(*w, user::ClientRect(*w), true);
        if (!(w->style & WS_CHILD) && cmdShow != SW_SHOWNOACTIVATE)
            user::SetActive(window);
    }
    return was;
}

BOOL MoveWindow(HWND window, SHORT x, SHORT y, SHORT width, SHORT height, BOOL repaint) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return FALSE;
    const bool moved = w->x != x || w->y != y;
    const bool sized = w->width != width || w->height != height;
    // Saved before Relayout overwrites them; ClientSizeChanged needs them to find the uncovered
    // parts.
    const int oldW = w->clientWidth;
    const int oldH = w->clientHeight;
    w->x = x;
    w->y = y;
    w->width = std::max<int>(width, 0);
    w->height = std::max<int>(height, 0);
    const bool clientChanged = user::Relayout(*w);
    // Covers an outer size change that leaves the client size alone; when the client size changes,
    // ClientSizeChanged invalidates what is needed.
    if (repaint && !clientChanged && sized) {
        user::AddInvalid(*w, user::ClientRect(*w), true);
    }
    // The client size can change with the outer size unchanged, for example after a scroll bar's
    // range became empty, and that also calls for WM_SIZE.
    user::SendMoveAndSize(*w, moved, sized || clientChanged, oldW, oldH);
    return TRUE;
}

void GetClientRect(HWND window, RECT* r) {
    if (!r)
        return;
    const user::Window* w = user::Lookup(window);
    *r = w ? user::ClientRect(*w) : RECT{0, 0, 0, 0};
}

void GetWindowRect(HWND window, RECT* r) {
    if (!r)
        return;
    *r = RECT{0, 0, 0, 0};
    const user::Window* w = user::Lookup(window);
    if (!w)
        return;
    int sx = w->x;
    int sy = w->y;
    // A child's position is relative to its parent's client area: a child at 5, 7 in a parent
    // whose client origin is 100, 50 on screen starts at 105, 57. If the parent is gone, the
    // position stays relative.
    if (w->style & WS_CHILD) {
        if (const user::Window* p = user::Lookup(w->parent)) {
            const POINT o = qtbackend::ClientOrigin(*p);
            sx += o.x;
            sy += o.y;
        }
    }
    r->left = static_cast<SHORT>(sx);
    r->top = static_cast<SHORT>(sy);
    r->right = static_cast<SHORT>(sx + w->width);
    r->bottom = static_cast<SHORT>(sy + w->height);
}

void SetWindowText(HWND window, LPCSTR text) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return;
    try {
        w->text = text ? text : "";
    } catch (const std::bad_alloc&) {
        return;
    }
    qtbackend::ApplyText(*w);
    if (w->kind == user::Kind::Edit)
        user::NotifyParent(*w, EN_CHANGE);
    // Looked up again because the parent, told of EN_CHANGE, may have destroyed the window or set
    // another text; the text reported is the current one.
    user::Interposer* interposer = user::InstalledInterposer();
    if (const user::Window* live = user::Lookup(window); live && interposer) {
        try {
            interposer->TextSet(window, live->text);
        } catch (const std::bad_alloc&) {
        }
    }
}

SHORT GetWindowText(HWND window, LPSTR buffer, SHORT max) {
    const user::Window* w = user::Lookup(window);
    if (!buffer || max <= 0)
        return 0;
    // Set before the window is checked, so an unknown handle yields an empty string.
    buffer[0] = '\0';
    if (!w)
        return 0;
    // max includes the terminating zero: with max 10, a text of 12 characters is cut to 9.
    const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<SHORT>(n);
}

WORD_PTR GetWindowWord(HWND window, SHORT index) {
    const user::Window* w = user::Lookup(window);
    if (!w || index < 0 || (index & 1))
        return 0;
    // The index is a byte offset in steps of two, though each slot holds a full WORD_PTR: index 4
    // is slot 2. Odd offsets are refused.
    const std::size_t slot = static_cast<std::size_t>(index) / 2;
    return slot < w->words.size() ? w->words[slot] : 0;
}

WORD_PTR SetWindowWord(HWND window, SHORT index, WORD_PTR value) {
    user::Window* w = user::Lookup(window);
    if (!w || index < 0 || (index & 1))
        return 0;
    const std::size_t slot = static_cast<std::size_t>(index) / 2;
    // Slots are never added here. The 0 returned cannot be told from an old value of 0.
    if (slot >= w->words.size())
        return 0;
    const WORD_PTR old = w->words[slot];
    w->words[slot] = value;
    return old;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return FALSE;
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    const bool now = enable != FALSE;
    if (now != w->enabled) {
        // Set before the message, so the WM_ENABLE handler already sees the new state.
        w->enabled = now;
        qtbackend::ApplyEnabled(*w);
        SendMessage(window, WM_ENABLE, now ? 1 : 0, 0);
        // Only a disabled child gives up the focus. A top-level window keeps its focus handle, so
        // the same control gets the focus back when the window is enabled.
        if (!now && !w->dead && (w->style & WS_CHILD) &&
            user::IsDescendant(window, user::FocusWindow())) {
            SetFocus(nullptr);
        }
        // Qt drops the focus of a disabled widget: it comes back with the
        // window, to the focus window inside it.
        user::Window* focus = user::Lookup(user::FocusWindow());
        if (now && focus && user::IsDescendant(window, focus->handle))
            qtbackend::FocusNative(*focus);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    const user::Window* w = user::Lookup(window);
    return (w && w->enabled) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    // Climbs from child to parent: one hidden ancestor is enough for FALSE, and TRUE needs a
    // visible top-level window at the end of the chain.
    for (const user::Window* w = user::Lookup(window); w; w = user::Lookup(w->parent)) {
        if (!w->visible)
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
    }
    return FALSE;
}

HWND SetFocus(HWND window) {
    const HWND old = user::FocusWindow();
    user::Window* w = user::Lookup(window);
    // An unknown handle changes nothing, whereas null takes the focus away from every window.
    if (window && !w)
        return old;
    if (window == old)
        return old;
    // Stored before WM_KILLFOCUS, so a handler that asks for the focus gets the new window. The
    // handler may also move the focus on or destroy the new window; the test below then skips the
    // rest.
    user::g_focus = window;
    if (old)
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    if (w && !w->dead && user::g_focus == window) {
        qtbackend::FocusNative(*w);
        const HWND top = user::TopLevelOf(window);
        // The new focus is already stored, so SetActive finds it inside the top-level window and
        // leaves it there.
        if (top && top != user::g_active)
            user::SetActive(top);
        SendMessage(window, WM_SETFOCUS, 0, 0);
    }
    return old;
}

HWND GetFocus() {
    return user::FocusWindow();
}

HWND GetActiveWindow() {
    return user::Lookup(user::g_active) ? user::g_active : nullptr;
}

HWND GetParent(HWND window) {
    const user::Window* w = user::Lookup(window);
    if (!w)
        return nullptr;
    // Children answer with their parent, other windows with their owner, which may be null.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

SHORT GetSystemMetrics(SHORT index) {
    switch (index) {
        case SM_CXSCREEN:
            return static_cast<SHORT>(qtbackend::ScreenWidth());
        case SM_CYSCREEN:
            return static_cast<SHORT>(qtbackend::ScreenHeight());
        // One extent serves as the width of vertical bars and the height of horizontal ones.
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return static_cast<SHORT>(qtbackend::ScrollBarExtent());
        case SM_CYCAPTION:
            return 20;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CYMENU:
            return 22;
        default:
            return 0;
    }
}

void ScreenToClient(HWND window, POINT* p) {
    const user::Window* w = user::Lookup(window);
    if (!w || !p)
        return;
    const POINT o = qtbackend::ClientOrigin(*w);
    // With the client origin at 100, screen x 130 becomes 30; ClientToScreen adds the origin back.
    p->x = static_cast<SHORT>(p->x - o.x);
    p->y = static_cast<SHORT>(p->y - o.y);
}

void ClientToScreen(HWND window, POINT* p) {
    const user::Window* w = user::Lookup(window);
    if (!w || !p)
        return;
    const POINT o = qtbackend::ClientOrigin(*w);
    p->x = static_cast<SHORT>(p->x + o.x);
    p->y = static_cast<SHORT>(p->y + o.y);
}
