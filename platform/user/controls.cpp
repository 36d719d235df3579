// The built-in control classes BUTTON, EDIT and STATIC: their window
// procedure over the Qt control widgets.
#include "platform/user/controls.h"

#include "platform/gdi/surface.h"
#include "platform/user/backend.h"
#include "platform/user/control_items.h"
#include "platform/user/low_memory.h"
#include "platform/user/message_queue.h"
#include "platform/user/painting.h"
#include "platform/user/window_table.h"

namespace user {

namespace {

// Posted to a control pressed through OnNativeClick; its procedure clicks it.
constexpr UINT kClickMessage = 0x03F0;

// An owner-drawn button's WM_DRAWITEM to its parent; `dc` null draws through
// a context of its own.
void DrawOwnerItem(HWND control, UINT action, HDC dc) {
    Window* w = Lookup(control);
    if (!w || !EnsureSurface(*w) || !Lookup(w->parent))
        return;
    // A context made here must be released here and its drawing shown; one passed in by WM_PAINT
    // is left to that caller's EndPaint.
    const bool own = dc == nullptr;
    if (own)
        dc = gdi::CreateSurfaceDC(w->surface, POINT{0, 0}, nullptr, 0);
    if (!dc)
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = action;
    // The flags combine: a pressed button that is also disabled gives 1 | 4 = 5.
    dis.itemState =
        static_cast<UINT>((w->pressed ? ODS_SELECTED : 0) | (w->enabled ? 0 : ODS_DISABLED));
    dis.hwndItem = control;
    dis.hDC = dc;
    dis.rcItem = ClientRect(*w);
    {
        // The parent gets the address of this copy, so the copy has to outlive SendMessage; the
        // block ends its life right after. Without a copy the message is skipped, yet the context
        // is still released below.
        LowCopy<DRAWITEMSTRUCT> low(dis);
        if (low.get())
            SendMessage(w->parent, WM_DRAWITEM, w->id, low.lParam());
    }
    if (own) {
        gdi::ReleaseSurfaceDC(dc);
        // The parent's drawing code may have destroyed the control, and then there is nothing left
        // to show.
        if (!w->dead)
            qtbackend::UpdateClient(*w, ClientRect(*w));
    }
    RefreshItems(control);
}

// Compares the kinds alone; how far the group reaches is worked out by UncheckGroup.
bool InGroupAutoRadio(const Window& a, const Window& b) {
    return a.kind == Kind::Button && a.buttonKind == ButtonKind::AutoRadio &&
           b.kind == Kind::Button && b.buttonKind == ButtonKind::AutoRadio;
}

// Unchecks the other automatic radio buttons of the control's group.
void UncheckGroup(const Window& control) {
    // A group runs from the nearest child at or before the control that has WS_GROUP up to the
    // next child that has it. With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C
    // moves `start` from 2 to 0, unchecks A and B and stops at D.
    const Window* parent = Lookup(control.parent);
    if (!parent)
        return;
    const auto& list = parent->children;
    std::size_t at = 0;
    while (at < list.size() && list[at] != control.handle)
        ++at;
    if (at == list.size())
        return;
    // The search begins at the control itself, which may open its own group; when no child before
    // it has the style, the group begins at the first child.
    std::size_t start = at;
    while (start > 0) {
        const Window* c = Lookup(list[start]);
        if (c && (c->style & WS_GROUP))
            break;
        --start;
    }
    for (std::size_t i = start; i < list.size(); ++i) {
        Window* c = Lookup(list[i]);
        if (!c)
            continue;
        // The child at `start` may have the style itself, so only a later one ends the group.
        if (i > start && (c->style & WS_GROUP))
            break;
        if (c != &control && InGroupAutoRadio(*c, control) && c->check) {
            c->check = 0;
            qtbackend::ApplyCheck(*c);
        }
    }
}

// The client position a mouse message carries.
POINT PointOf(LPARAM lParam) {
    // The casts to SHORT keep the sign: an x word of 0xFFFB becomes -5 and not 65531, so a release
    // left of the control counts as outside.
    return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)))};
}

bool Inside(const Window& w, POINT p) {
    return p.x >= 0 && p.y >= 0 && p.x < w.clientWidth && p.y < w.clientHeight;
}

// With the mouse, a press sets `pressed` and `tracking`, and only a release while tracking can
// click; the space bar uses `pressed` alone. SetFocus, DrawOwnerItem and ClickControl can run the
// program's code, so `w.dead` is checked before the window is used further.
LRESULT ButtonProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = w.handle;
    const bool owner = w.buttonKind == ButtonKind::OwnerDraw;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (w.buttonKind == ButtonKind::Group)
                return 0;
            SetFocus(h);
            if (!w.dead) {
                w.pressed = true;
                w.tracking = true;
                qtbackend::ApplyPressed(w);
                if (owner)
                    DrawOwnerItem(h, ODA_SELECT, nullptr);
            }
            return 0;
        case WM_LBUTTONUP:
            if (!w.tracking)
                return 0;
            // Both flags are cleared before the click is reported, so messages handled during
            // WM_COMMAND find the press already over.
            w.tracking = false;
            w.pressed = false;
            qtbackend::ApplyPressed(w);
            if (owner)
                DrawOwnerItem(h, ODA_SELECT, nullptr);
            // A release outside the control still lifts the button but clicks nothing.
            if (!w.dead && Inside(w, PointOf(lParam))) {
                if (owner) {
                    // Stored ahead of ClickControl, so that code run by the parent's WM_COMMAND
                    // already finds the position.
                    w.clicked = true;
                    w.lastClick = PointOf(lParam);
                }
                ClickControl(h);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && w.buttonKind != ButtonKind::Group) {
                w.pressed = true;
                qtbackend::ApplyPressed(w);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && w.pressed) {
                w.pressed = false;
                qtbackend::ApplyPressed(w);
                ClickControl(h);
            }
            return 0;
        case WM_PAINT:
            if (owner) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                if (dc)
                    DrawOwnerItem(h, ODA_DRAWENTIRE, dc);
                EndPaint(h, &ps);
                return 0;
            }
            return DefWindowProc(h, message, wParam, lParam);
        case WM_ERASEBKGND:
            // Nonzero reports the background as erased, so none is painted before the button.
            return 1;
        case BM_GETCHECK:
            return static_cast<LRESULT>(w.check);
        case BM_SETCHECK:
            // Sets this button alone: the rest of the group keeps its checks and the parent hears
            // nothing, unlike a click through ClickControl.
            w.check = wParam;
            qtbackend::ApplyCheck(w);
            return 0;
        case BM_GETSTATE:
            // Bit 0 is the check and bit 2 the press: a checked button held down gives 1 | 4 = 5.
            return (w.check ? 1 : 0) | (w.pressed ? 4 : 0);
        case BM_SETSTATE:
            w.pressed = wParam != 0;
            qtbackend::ApplyPressed(w);
            return 0;
        case BM_SETSTYLE:
            if (w.buttonKind == ButtonKind::Push || w.buttonKind == ButtonKind::DefPush) {
                // The low four bits of the style hold the button's kind. They are replaced and the
                // other bits kept, so that `style` and `buttonKind` change together.
                const bool def = (wParam & 0xFu) == BS_DEFPUSHBUTTON;
                w.buttonKind = def ? ButtonKind::DefPush : ButtonKind::Push;
                w.style = (w.style & ~DWORD{0xFu}) | (wParam & 0xFu);
                qtbackend::ApplyDefault(w, def);
            }
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

// Runs an editing command, telling the parent when the text changed.
void Edit(Window& w, qtbackend::EditCommand command) {
    // Comparing the text before and after means that a copy, or a paste that inserts nothing,
    // sends no EN_CHANGE.
    const std::string before = w.text;
    qtbackend::EditDo(w, command);
    if (w.text != before)
        NotifyParent(w, EN_CHANGE);
}

LRESULT EditProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = w.handle;
    switch (message) {
        case WM_CHAR: {
            const std::string before = w.text;
            // Ctrl with a letter arrives as the letter's place in the alphabet: V, the 22nd, as
            // 0x16.
            switch (wParam) {
                case 1:  // Ctrl+A
                    qtbackend::EditSelectAll(w);
                    return 0;
                case 3:  // Ctrl+C
                    Edit(w, qtbackend::EditCommand::Copy);
                    return 0;
                case 0x16:  // Ctrl+V
                    Edit(w, qtbackend::EditCommand::Paste);
                    return 0;
                case 0x18:  // Ctrl+X
                    Edit(w, qtbackend::EditCommand::Cut);
                    return 0;
                case 0x1A:  // Ctrl+Z
                    Edit(w, qtbackend::EditCommand::Undo);
                    return 0;
                default:
                    break;
            }
            // Backspace comes as character 8, whereas Delete produces no character and is handled
            // under WM_KEYDOWN.
            if (wParam == 8) {
                qtbackend::EditKey(w, VK_BACK, false);
            } else if (wParam >= 0x20 && wParam < 0x7F) {
                qtbackend::EditInsert(w, std::string(1, static_cast<char>(wParam)));
            } else {
                // Other control characters, such as Tab and Enter, and codes from 0x7F up are
                // dropped.
                return 0;
            }
            if (w.text != before)
                NotifyParent(w, EN_CHANGE);
            return 0;
        }
        case WM_KEYDOWN: {
            const bool shift = (static_cast<DWORD>(lParam) & kKeyShift) != 0;
            const bool ctrl = (static_cast<DWORD>(lParam) & kKeyCtrl) != 0;
            // The older keys of the same commands.
            if (wParam == VK_DELETE && shift && !ctrl) {
                Edit(w, qtbackend::EditCommand::Cut);
                return 0;
            }
            // Exactly one of the two modifiers must be down; Insert with both or neither falls
            // through to the switch and does nothing.
            if (wParam == VK_INSERT && (shift != ctrl)) {
                Edit(w, ctrl ? qtbackend::EditCommand::Copy : qtbackend::EditCommand::Paste);
                return 0;
            }
            switch (wParam) {
                case VK_DELETE:
                case VK_LEFT:
                case VK_RIGHT:
                case VK_HOME:
                case VK_END: {
                    // Moving the caret leaves the text equal, so in practice only Delete leads to
                    // a notification here.
                    const std::string before = w.text;
                    qtbackend::EditKey(w, wParam, shift);
                    if (w.text != before)
                        NotifyParent(w, EN_CHANGE);
                    return 0;
                }
                default:
                    // Keys that type something are ignored here, as their text arrives with
                    // WM_CHAR.
                    return 0;
            }
        }
        case WM_LBUTTONDOWN:
            SetFocus(h);
            if (!w.dead) {
                const POINT p = PointOf(lParam);
                qtbackend::EditClick(w, p.x, p.y);
            }
            return 0;
        default:
            return DefWindowProc(h, message, wParam, lParam);
    }
}

}  // namespace

void NotifyParent(const Window& control, WORD code) {
    if (!Lookup(control.parent))
        return;
    // The code travels in the high word of lParam: EN_CHANGE, 0x0300, is sent as 0x03000000. The
    // call returns only once the parent has handled it, and the parent may have destroyed the
    // control by then.
    SendMessage(control.parent, WM_COMMAND, control.id, MAKELONG(0, code));
}

// The one place where a click takes effect, for mouse, space bar and native presses alike. The
// check changes before the parent is told, so its handler reads the new state through BM_GETCHECK.
void ClickControl(HWND control) {
    Window* w = Lookup(control);
    if (!w || w->kind != Kind::Button || !w->enabled)
        return;
    switch (w->buttonKind) {
        case ButtonKind::AutoCheck:
            w->check = w->check ? 0 : 1;
            qtbackend::ApplyCheck(*w);
            break;
        case ButtonKind::AutoRadio:
            w->check = 1;
            qtbackend::ApplyCheck(*w);
            UncheckGroup(*w);
            break;
        case ButtonKind::Group:
            // A group box is no target for clicks, so its parent is not notified.
            return;
        default:
            break;
    }
    NotifyParent(*w, BN_CLICKED);
}

// Posts the click instead of making it, so the program's handlers run when the message is
// dispatched and not inside the native callback.
void OnNativeClick(HWND control) {
    const Window* c = Lookup(control);
    if (c && c->kind == Kind::Button)
        PostInternal(control, kClickMessage, 0, 0);
}

LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(window);
    if (!w)
        return 0;
    if (message == kClickMessage) {
        // The posted click may arrive late: it is dropped if the top-level window has been
        // disabled meanwhile, as a modal dialog does to its owner, or if the control is hidden.
        // ClickControl checks the control's own enabled state.
        const Window* top = Lookup(TopLevelOf(window));
        if (top && top->enabled && IsWindowVisible(window))
            ClickControl(window);
        return 0;
    }
    switch (w->kind) {
        case Kind::Button:
            return ButtonProc(*w, message, wParam, lParam);
        case Kind::Edit:
            return EditProc(*w, message, wParam, lParam);
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace user
