/*
 * Runs a child window that scrolls on two axes by position, count and pixel step. Keys are turned
 * into scroll-bar messages sent back to the window, so keys and bars share one path: a message
 * yields a candidate position, and SetPos either refuses it or moves the thumb and the contents.
 * Candidates may lie out of range, because that refusal is the range check. An axis cannot move
 * until SetRange gives it a count above 1.
 */
#include "framework/scroll_window.h"

#include "framework/application.h"
#include "framework/startup_failure.h"
#include "framework/wrap16.h"

namespace {

// Positions per page: the whole steps that fit, less one so that a page
// move keeps one step of the old view in sight.
WORD PageOf(SHORT extent, WORD step) {
    if (step == 0) {
        return 1;
    }
    WORD page = static_cast<WORD>(static_cast<WORD>(extent) / step);
    // With 100 pixels and a step of 16, 6 whole steps fit and the page is 5.
    return page > 1 ? static_cast<WORD>(page - 1u) : page;
}

WORD NewPosition(WPARAM code, WORD pos, WORD count, WORD page, LPARAM lParam, bool* move) {
    *move = true;
    switch (code) {
        case SB_LINEUP:
            // At position 0 this wraps to 65535, which no 16-bit count exceeds, so SetPos refuses
            // it.
            return SubU16(pos, 1);
        case SB_LINEDOWN:
            return AddU16(pos, 1);
        case SB_PAGEUP:
            return pos >= page ? static_cast<WORD>(pos - page) : 0;
        case SB_PAGEDOWN:
            return AddU16(pos, page) < count ? AddU16(pos, page) : SubU16(count, 1);
        case SB_THUMBPOSITION:
            return LOWORD(static_cast<DWORD>(lParam));
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            // A count of 0 gives 65535 here, refused in the same way.
            return SubU16(count, 1);
        // Thumb tracking and SB_ENDSCROLL end up here, so a drag moves the contents only when the
        // thumb is released.
        default:
            *move = false;
            return pos;
    }
}

// The keyboard interface of the scroll bars: the bar and the code a key
// stands for; false for keys that do not scroll.
bool ScrollKey(WPARAM key, bool ctrl, UINT* message, WPARAM* code) {
    *message = WM_VSCROLL;
    switch (key) {
        case VK_UP:
            *code = SB_LINEUP;
            return true;
        case VK_DOWN:
            *code = SB_LINEDOWN;
            return true;
        case VK_PRIOR:
            *code = SB_PAGEUP;
            return true;
        case VK_NEXT:
            *code = SB_PAGEDOWN;
            return true;
        case VK_HOME:
        case VK_END:
            // Ctrl moves to the left or right edge, as along a line of text.
            *message = ctrl ? WM_HSCROLL : WM_VSCROLL;
            *code = key == VK_HOME ? SB_TOP : SB_BOTTOM;
            return true;
        // Windows gives the left and right codes the same values as up and down, so NewPosition
        // needs only one switch.
        case VK_LEFT:
        case VK_RIGHT:
            *message = WM_HSCROLL;
            *code = key == VK_LEFT ? SB_LINEUP : SB_LINEDOWN;
            return true;
        default:
            return false;
    }
}

}  // namespace

ScrollWindow::ScrollWindow(Window* parent, const RECT& rect, SHORT id)
    : id(id), parent(parent), vPos(0), vCount(0), vStep(0), hPos(0), hCount(0), hStep(0) {
    SHORT width = Sub16(rect.right, rect.left);
    SHORT height = Sub16(rect.bottom, rect.top);
    // A child's identifier travels in the menu argument.
    HMENU idAsMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
    // The window class must already be registered, or creation fails and the process ends below.
    HWND created = CreateWindow(
        "KELW_Scroll", "",
        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL, rect.left,
        rect.top, width, height, parent->hwnd, idAsMenu, theApp->hInstance, this);
    hwnd = created;
    if (hwnd == nullptr) {
        StartupFailure("Cannot create scroll window", theApp->name);
    }
    // Equal ends of a range make Windows hide a standard bar, so both stay hidden until a larger
    // count is set.
    SetHRange(0, 0);
    SetVRange(0, 0);
}

void ScrollWindow::SetPos(SHORT bar, WORD pos) {
    WORD& current = bar == SB_HORZ ? hPos : vPos;
    WORD count = bar == SB_HORZ ? hCount : vCount;
    WORD step = bar == SB_HORZ ? hStep : vStep;
    if (pos == current || pos >= count) {
        return;
    }
    SetScrollPos(hwnd, bar, static_cast<SHORT>(pos), TRUE);
    // From position 2 to 5 with a step of 16, the product is 65488, read as -48: the contents move
    // up or left by 48 pixels.
    if (step != 0) {
        // The move in pixels: a 16-bit product, read as signed.
        SHORT d = static_cast<SHORT>(MulU16(SubU16(current, pos), step));
        // The leading :: reaches the Windows function; the bare name would mean this class.
        if (bar == SB_HORZ) {
            ::ScrollWindow(hwnd, d, 0, nullptr, nullptr);
        } else {
            ::ScrollWindow(hwnd, 0, d, nullptr, nullptr);
        }
    } else {
        // Without a step there is no pixel distance to shift by, so the whole client area is
        // repainted.
        Invalidate(nullptr);
    }
    // Stored last, because the distance above is taken from the old value through this reference.
    current = pos;
}

void ScrollWindow::SetRange(SHORT bar, WORD count, WORD step) {
    WORD max = count > 0 ? static_cast<WORD>(count - 1u) : 0;
    // Not redrawn yet: SetScrollPos at the end draws the bar once, with range and position both
    // settled.
    SetScrollRange(hwnd, bar, 0, static_cast<SHORT>(max), FALSE);
    WORD& pos = bar == SB_HORZ ? hPos : vPos;
    if (bar == SB_HORZ) {
        hCount = count;
        hStep = step;
    } else {
        vCount = count;
        vStep = step;
    }
    // Position 9 with a new count of 5 drops to 4. If the position still fits, nothing is
    // invalidated, even when the step has changed.
    if (pos > max) {
        pos = max;
        Invalidate(nullptr);
    }
    SetScrollPos(hwnd, bar, static_cast<SHORT>(pos), TRUE);
}

void ScrollWindow::SetHPos(WORD pos) {
    SetPos(SB_HORZ, pos);
}
void ScrollWindow::SetVPos(WORD pos) {
    SetPos(SB_VERT, pos);
}
void ScrollWindow::SetHRange(WORD count, WORD step) {
    SetRange(SB_HORZ, count, step);
}
void ScrollWindow::SetVRange(WORD count, WORD step) {
    SetRange(SB_VERT, count, step);
}

LRESULT ScrollWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    UINT scroll = 0;
    WPARAM code = 0;
    if (message == WM_KEYDOWN && ScrollKey(wParam, GetKeyState(VK_CONTROL) < 0, &scroll, &code)) {
        // Through the window's own procedure, as the bars send it.
        SendMessage(hwnd, scroll, code, 0);
        // Ends the key's scroll as a bar would; it moves nothing here.
        SendMessage(hwnd, scroll, SB_ENDSCROLL, 0);
        return 0;
    }
    if (message != WM_HSCROLL && message != WM_VSCROLL) {
        return Window::WindowProc(message, wParam, lParam);
    }
    RECT client{};
    // Read afresh for each scroll message, so pages follow the window's current size.
    GetClientRect(hwnd, &client);
    WORD hPage = PageOf(client.right, hStep);
    WORD vPage = PageOf(client.bottom, vStep);
    // A scroll-bar control names itself in the high word.
    if (HIWORD(static_cast<DWORD>(lParam)) != 0) {
        return Window::WindowProc(message, wParam, lParam);
    }
    bool horizontal = message == WM_HSCROLL;
    bool move = false;
    WORD pos = NewPosition(wParam, horizontal ? hPos : vPos, horizontal ? hCount : vCount,
                           horizontal ? hPage : vPage, lParam, &move);
    if (move) {
        if (horizontal) {
            SetHPos(pos);
        } else {
            SetVPos(pos);
        }
    }
    return 0;
}
