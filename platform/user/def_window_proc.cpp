// Default handling of window messages.
#include "platform/gdi/surface.h"
#include "platform/user/backend.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/mnemonic.h"
#include "platform/user/painting.h"
#include "platform/user/window_table.h"

#include <cctype>

namespace user {

namespace {

// Searches the menu bar of the top-level window above `window`, so a letter works while a child
// has the focus. The first item with a matching mnemonic is opened by its index. A disabled
// top-level window, one without a menu, or no match gives false.
bool OpenMenuByLetter(HWND window, char letter) {
    Window* top = Lookup(TopLevelOf(window));
    if (!top || !top->enabled)
        return false;
    Menu* bar = LookupMenu(top->menu);
    if (!bar)
        return false;
    // The step through unsigned char keeps letters above 127 from reaching tolower as negative
    // values, which it does not accept.
    const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (std::size_t i = 0; i < bar->items.size(); ++i) {
        if (MnemonicOf(bar->items[i].text) == want) {
            qtbackend::OpenMenuBarPopup(*top, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void EraseBackground(Window& w, HDC dc) {
    if (!dc || !w.background)
        return;
    const RECT r = ClientRect(w);
    const auto value = reinterpret_cast<std::uintptr_t>(w.background);
    // A small value is an index, not a handle: 6 asks for system colour 5. The brush made for it
    // is deleted here, while a real background handle is used as it is and left alone.
    if (value <= 0x100u) {
        // A system colour index + 1.
        HBRUSH brush = CreateSolidBrush(GetSysColor(static_cast<SHORT>(value - 1)));
        if (!brush)
            return;
        gdi::DeferFillRect(dc, &r, brush);
        DeleteObject(brush);
    } else {
        gdi::DeferFillRect(dc, &r, w.background);
    }
}

}  // namespace

}  // namespace user

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return 0;
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;  // a window that does not object lets the session end
        case WM_ERASEBKGND:
            // The DC comes from the window's eraseDC, not from wParam. With no background or no DC
            // the sender gets 0, meaning that nothing was erased.
            if (!w->background || !w->eraseDC)
                return 0;
            user::EraseBackground(*w, w->eraseDC);
            return 1;
        case WM_PAINT: {
            // Nothing is drawn, but the pair validates the window; without it the same area would
            // stay due for painting.
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SYSCHAR:
            if (user::OpenMenuByLetter(window, static_cast<char>(wParam & 0xFFu)))
                return 0;
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F10)
                user::OpenMenuByLetter(window, 0);
            return 0;
        case WM_SYSKEYUP:
            // Alt pressed and released with no key or click between lights the menu bar.
            if (wParam == VK_MENU && user::LastKeyDown() == VK_MENU) {
                user::Window* top = user::Lookup(user::TopLevelOf(window));
                if (top && top->enabled)
                    qtbackend::HighlightMenuBar(*top);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_F10) {
                user::Window* top = user::Lookup(user::TopLevelOf(window));
                if (top && top->menu && top->enabled)
                    qtbackend::OpenMenuBarPopup(*top, 0);
            }
            return 0;
        // Sent on with the same parameters, the message climbs one parent at a time until a
        // procedure handles it or it reaches a window that is not a child.
        case WM_MOUSEWHEEL:
            // A child leaves the wheel to its parent.
            if ((w->style & WS_CHILD) && w->parent)
                return SendMessage(w->parent, message, wParam, lParam);
            return 0;
        case WM_DROPFILES:
            DragFinish(reinterpret_cast<HDROP>(static_cast<std::uintptr_t>(wParam)));
            return 0;
        default:
            return 0;
    }
}
