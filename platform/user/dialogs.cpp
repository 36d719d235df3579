// The dialog manager: dialogs built from templates, modal and modeless, the
// default dialog procedure, and the keyboard interface of IsDialogMessage.
#include "platform/user/dialog_manager.h"

#include "platform/resources.h"
#include "platform/user/backend.h"
#include "platform/user/controls.h"
#include "platform/user/create_window.h"
#include "platform/user/focus.h"
#include "platform/user/interposer.h"
#include "platform/user/message_queue.h"
#include "platform/user/mnemonic.h"
#include "platform/user/modal_loop.h"
#include "platform/user/resource_registry.h"
#include "platform/user/window_lifetime.h"
#include "platform/user/window_table.h"

#include <cctype>
#include <new>
#include <string>
#include <vector>

namespace user {

namespace {

// Looks at the control's own flags only, not at its parents. Static text and group boxes are
// refused even when visible and enabled; they can only lead to another control through their
// mnemonic.
bool CanFocus(const Window& c) {
    if (!c.visible || !c.enabled)
        return false;
    if (c.kind == Kind::Static)
        return false;
    if (c.kind == Kind::Button && c.buttonKind == ButtonKind::Group)
        return false;
    return true;
}

// Returns a copy, so a walk over it survives handlers that create or destroy controls. Each handle
// must still go through Lookup, as its window may be gone by then. A dialog that no longer exists
// gives an empty list.
std::vector<HWND> Controls(HWND dialog) {
    const Window* d = Lookup(dialog);
    return d ? d->children : std::vector<HWND>();
}

bool IsRadio(const Window& c) {
    return c.kind == Kind::Button &&
           (c.buttonKind == ButtonKind::Radio || c.buttonKind == ButtonKind::AutoRadio);
}

// The group holding list[at]: from the control that starts it (WS_GROUP) up
// to the next one that starts another.
void GroupAround(const std::vector<HWND>& list, int at, int* start, int* end) {
    // `end` is one past the last member. With WS_GROUP on controls 2 and 5, at = 3 gives start 2
    // and end 5. The search for the end begins after `at`, so a control that starts a group does
    // not also close it. With no WS_GROUP at all the group is the whole list.
    const int n = static_cast<int>(list.size());
    *start = at;
    while (*start > 0) {
        const Window* c = Lookup(list[static_cast<std::size_t>(*start)]);
        if (c && (c->style & WS_GROUP))
            break;
        --*start;
    }
    *end = at + 1;
    while (*end < n) {
        const Window* c = Lookup(list[static_cast<std::size_t>(*end)]);
        if (c && (c->style & WS_GROUP))
            break;
        ++*end;
    }
}

// A group of radio buttons is entered at its checked button, where it has
// one that can take the focus.
HWND CheckedInGroup(const std::vector<HWND>& list, int at) {
    // Falls back to the control itself when it is no radio button, is already checked, or has no
    // checked neighbour that can take the focus. Null comes back only when list[at] no longer
    // exists.
    const Window* c = Lookup(list[static_cast<std::size_t>(at)]);
    if (!c || !IsRadio(*c) || c->check)
        return c ? c->handle : nullptr;
    int start = 0, end = 0;
    GroupAround(list, at, &start, &end);
    for (int i = start; i < end; ++i) {
        const Window* r = Lookup(list[static_cast<std::size_t>(i)]);
        if (r && IsRadio(*r) && r->check && CanFocus(*r))
            return r->handle;
    }
    return c->handle;
}

// Walks the children in order, wrapping, and returns the first that has WS_TABSTOP and can take
// the focus. With `from` null or not a child, the walk starts at the first control, or at the last
// when going backward.
HWND NextTabStop(HWND dialog, HWND from, bool backward) {
    const std::vector<HWND> list = Controls(dialog);
    if (list.empty())
        return nullptr;
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (list[static_cast<std::size_t>(i)] == from)
            at = i;
    }
    // From a radio button, Tab leaves its whole group.
    int groupStart = -1, groupEnd = -1;
    if (const Window* f = at >= 0 ? Lookup(from) : nullptr; f && IsRadio(*f))
        GroupAround(list, at, &groupStart, &groupEnd);
    // Adding n before the second remainder keeps the index positive: with 5 controls, going back
    // from 0 gives (-1 % 5 + 5) % 5 = 4. The last step comes round to `from` itself, so a lone tab
    // stop keeps the focus.
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (backward ? n - step : step - 1)
                       : ((at + (backward ? -step : step)) % n + n) % n;
        // Both bounds stay -1 unless `from` is a radio button, and then no index is skipped.
        if (i >= groupStart && i < groupEnd)
            continue;
        const Window* c = Lookup(list[static_cast<std::size_t>(i)]);
        if (c && (c->style & WS_TABSTOP) && CanFocus(*c))
            return CheckedInGroup(list, i);
    }
    return nullptr;
}

// The next control of the same group (WS_GROUP starts a group), wrapping.
HWND NextInGroup(HWND dialog, HWND from, bool backward) {
    const std::vector<HWND> list = Controls(dialog);
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (list[static_cast<std::size_t>(i)] == from)
            at = i;
    }
    if (at < 0)
        return nullptr;
    int start = 0, end = 0;
    GroupAround(list, at, &start, &end);
    const int size = end - start;
    // Offsets count from the start of the group: in a group from 2 to 5, going forward from 4
    // gives (2 + 1) % 3 = 0, which is control 2. The loop stops short of a full turn, so `from` is
    // not returned and a group of one gives null.
    for (int step = 1; step < size; ++step) {
        const int off = ((at - start + (backward ? -step : step)) % size + size) % size;
        const Window* c = Lookup(list[static_cast<std::size_t>(start + off)]);
        if (c && CanFocus(*c))
            return c->handle;
    }
    return nullptr;
}

void FocusControl(HWND control) {
    SetFocus(control);
    // Looked up after SetFocus, because the focus messages may have destroyed the control. An edit
    // field gets its whole text selected, so typing replaces it.
    if (Window* c = Lookup(control); c && c->kind == Kind::Edit)
        qtbackend::EditSelectAll(*c);
}

// Acts on the first visible control whose mnemonic matches, ignoring case. A label passes the
// focus to the next control that can take it. A button is clicked, and anything else is focused.
// True means the key was used up.
bool DoMnemonic(HWND dialog, char ch) {
    const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (want == 0)
        return false;
    const std::vector<HWND> list = Controls(dialog);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Window* c = Lookup(list[i]);
        if (!c || !c->visible || MnemonicOf(c->text) != want)
            continue;
        const bool label = c->kind == Kind::Static ||
                           (c->kind == Kind::Button && c->buttonKind == ButtonKind::Group);
        if (label) {
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const Window* next = Lookup(list[j]);
                if (next && CanFocus(*next)) {
                    FocusControl(CheckedInGroup(list, static_cast<int>(j)));
                    return true;
                }
            }
            // A label with nothing to focus after it still uses up the key, so later controls with
            // the same letter are not tried.
            return true;
        }
        // A disabled control is passed over, so a later one sharing its letter can answer.
        if (!c->enabled)
            continue;
        const HWND h = c->handle;
        if (c->kind == Kind::Button) {
            // Push buttons are clicked without taking the focus; check boxes and radio buttons
            // take it first. The handle was copied above, so `c` is not needed once messages have
            // run.
            if (c->buttonKind != ButtonKind::Push && c->buttonKind != ButtonKind::DefPush) {
                SetFocus(h);
            }
            ClickControl(h);
        } else {
            FocusControl(h);
        }
        return true;
    }
    return false;
}

WORD DefaultId(HWND dialog) {
    const LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
    // The high word tells a real answer from none: DialogProc puts 0x534B there when it finds a
    // default button and returns plain 0 otherwise, and then IDOK is used.
    if (HIWORD(static_cast<DWORD>(r)) == 0x534B)
        return LOWORD(static_cast<DWORD>(r));
    return static_cast<WORD>(IDOK);
}

void SendCommand(HWND dialog, WORD id) {
    // A disabled control blocks its command, but a missing one does not: Escape still sends
    // IDCANCEL to a dialog that has no Cancel button.
    const HWND control = GetDlgItem(dialog, static_cast<SHORT>(id));
    if (control && !IsWindowEnabled(control))
        return;
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(0, BN_CLICKED));
}

// Builds the dialog hidden, adds its controls, runs WM_INITDIALOG, sets the focus and only then
// shows it if the template asks. Null means the template was unusable, a window could not be made,
// or the dialog died during setup.
HWND BuildDialog(LPCSTR templateName, HWND owner, DLGPROC proc) {
    const resources::Dialog* t = FindDialogResource(templateName);
    if (!t || (t->itemCount && !t->items))
        return nullptr;
    int bx = 8, by = 16;
    qtbackend::DialogBaseUnits(&bx, &by);
    // Template units are a quarter of the base width and an eighth of the base height. With base
    // units of 8 and 16, a width of 50 becomes 100 pixels and a height of 14 becomes 28.
    auto px = [bx](int du) { return du * bx / 4; };
    auto py = [by](int du) { return du * by / 8; };
    const int width = px(t->cx);
    const int height = py(t->cy);
    int x = px(t->x);
    int y = py(t->y);
    if (const Window* o = Lookup(TopLevelOf(owner))) {
        // Centred over the owner.
        x = o->x + (o->width - width) / 2;
        // The template's own position counts only without an owner. An owner at y 100 and 400 high
        // puts a dialog 200 high at 100 + (400 - 200) / 2 = 200.
        y = o->y + (o->height - height) / 2;
    }
    // WS_VISIBLE is held back so the dialog does not appear half built; the template's flag is
    // read again at the end. The dialog is a popup even if the template says child.
    const DWORD style = (t->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    const HWND dialog =
        CreateWindowOfKind(kDialogClass, t->caption ? t->caption : "", style, x, y, width, height,
                           owner, nullptr, nullptr, nullptr,
                           [proc](Window& w) { w.dlgProc = proc; });
    if (!dialog)
        return nullptr;
    for (std::size_t i = 0; i < t->itemCount; ++i) {
        const resources::DialogItem& item = t->items[i];
        if (!item.className)
            continue;
        // The identifier travels in the menu parameter. Going through WORD first turns -1 into
        // 65535 instead of a sign-extended handle value.
        const HWND c = CreateWindow(
            item.className, item.text ? item.text : "", item.style | WS_CHILD | WS_VISIBLE,
            static_cast<SHORT>(px(item.x)), static_cast<SHORT>(py(item.y)),
            static_cast<SHORT>(px(item.cx)), static_cast<SHORT>(py(item.cy)), dialog,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<WORD>(item.id))),
            nullptr, nullptr);
        // One control that cannot be made fails the whole dialog; destroying it takes the controls
        // already made along.
        if (!c) {
            DestroyWindow(dialog);
            return nullptr;
        }
    }
    const Window* d = Lookup(dialog);
    if (!d)
        return nullptr;
    // Found before the dialog procedure runs, so it is looked up again before use. The procedure
    // returns FALSE when it has set the focus itself, and the default focus is then left out.
    const HWND first = NextTabStop(dialog, nullptr, false);
    BOOL focus = TRUE;
    if (proc) {
        const Callout running;
        focus = proc(dialog, WM_INITDIALOG, 0, 0);
    }
    if (d->dead)
        return nullptr;
    if (focus && first && Lookup(first))
        FocusControl(first);
    if (t->style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// A template named by number reads "#<number>".
void AnnounceDialog(HWND dialog, LPCSTR templateName) {
    Interposer* interposer = InstalledInterposer();
    if (!interposer)
        return;
    // Running out of memory here costs only the announcement; the dialog carries on.
    try {
        std::string name;
        if (IS_INTRESOURCE(templateName)) {
            name = std::to_string(reinterpret_cast<std::uintptr_t>(templateName));
            name.insert(name.begin(), '#');
        } else {
            name = templateName;
        }
        interposer->DialogReady(dialog, name);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

HWND LabelBefore(HWND control) {
    const Window* c = Lookup(control);
    const Window* p = c ? Lookup(c->parent) : nullptr;
    if (!p)
        return nullptr;
    // Starts at 1, as the first child has nothing before it. Only the direct neighbour counts: of
    // two edit fields after one label, the second has no name.
    for (std::size_t i = 1; i < p->children.size(); ++i) {
        if (p->children[i] != control)
            continue;
        const Window* before = Lookup(p->children[i - 1]);
        return before && before->kind == Kind::Static ? before->handle : nullptr;
    }
    return nullptr;
}

LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Lookup(window);
    if (!w)
        return 0;
    // BuildDialog calls the dialog procedure with WM_INITDIALOG itself, so that message is kept
    // from it here. For others a nonzero answer is final and becomes the result. A window that
    // died in the call gets no default handling.
    if (w->dlgProc && message != WM_INITDIALOG) {
        const BOOL handled = w->dlgProc(window, message, wParam, lParam);
        if (handled || w->dead)
            return handled;
    }
    switch (message) {
        case WM_CLOSE:
            // Closing becomes a cancel command, which leaves the decision to the dialog procedure.
            // DefWindowProc would destroy the window outright.
            SendCommand(window, static_cast<WORD>(IDCANCEL));
            return 0;
        case WM_SETFOCUS:
            // A dialog passes the focus on to its first tab stop.
            if (const HWND first = NextTabStop(window, nullptr, false))
                FocusControl(first);
            return 0;
        case DM_GETDEFID:
            for (HWND h : w->children) {
                const Window* c = Lookup(h);
                if (c && c->kind == Kind::Button && c->buttonKind == ButtonKind::DefPush) {
                    return MAKELONG(c->id, 0x534B);
                }
            }
            return 0;
        case DM_SETDEFID:
            // A copy: the buttons' procedures may destroy windows.
            for (HWND h : std::vector<HWND>(w->children)) {
                // Only push buttons change style: the one whose identifier matches becomes the
                // default and the others become plain. Check boxes, radio buttons and group boxes
                // are left alone.
                if (Window* c = Lookup(h);
                    c && c->kind == Kind::Button &&
                    (c->buttonKind == ButtonKind::DefPush || c->buttonKind == ButtonKind::Push)) {
                    SendMessage(h, BM_SETSTYLE, c->id == wParam ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                                0);
                }
            }
            return TRUE;
        case WM_COMMAND:
        case WM_DRAWITEM:
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace user

SHORT DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc) {
    // The owner is disabled before the dialog exists, as WM_INITDIALOG sees it.
    if (!user::Lookup(owner))
        owner = nullptr;
    // Remembered before the owner is disabled, since disabling it may move the focus.
    const HWND focusBefore = GetFocus();
    // An owner that was already disabled, for instance by another modal dialog, is left disabled
    // at the end.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    const HWND dialog = user::BuildDialog(templateName, owner, proc);
    if (!dialog) {
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        return -1;
    }
    ShowWindow(dialog, SW_SHOW);
    if (user::Window* w = user::Lookup(dialog))
        qtbackend::Activate(*w);
    user::AnnounceDialog(dialog, templateName);
    // Ends once EndDialog has marked the dialog or the window no longer exists. In the second case
    // there is no result to read and -1 is returned.
    user::RunModalLoop(
        nullptr,
        [dialog] {
            const user::Window* w = user::Lookup(dialog);
            return !w || w->ended;
        },
        dialog);
    const user::Window* w = user::Lookup(dialog);
    const SHORT result = w ? w->result : -1;
    // The owner is enabled before the dialog is destroyed, so that activation and focus can go
    // back to it. The result was copied earlier, as the window's fields must not be read after
    // DestroyWindow.
    if (ownerWasEnabled && user::Lookup(owner))
        EnableWindow(owner, TRUE);
    if (w)
        DestroyWindow(dialog);
    if (user::Lookup(owner)) {
        user::SetActive(user::TopLevelOf(owner));
        // The old focus is restored only if that window still exists inside the owner; otherwise
        // the owner gets it.
        SetFocus(user::Lookup(focusBefore) && user::IsDescendant(owner, focusBefore) ? focusBefore
                                                                                     : owner);
    }
    return result;
}

// Modeless: the owner stays enabled and no loop runs here, so the caller's own message loop must
// pass messages to IsDialogMessage for the keyboard to work. The dialog is activated only if it is
// already visible.
HWND CreateDialog(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc) {
    const HWND dialog = user::BuildDialog(templateName, owner, proc);
    if (!dialog)
        return nullptr;
    if (user::Window* w = user::Lookup(dialog); w && w->visible)
        qtbackend::Activate(*w);
    user::AnnounceDialog(dialog, templateName);
    return dialog;
}

void EndDialog(HWND dialog, SHORT result) {
    user::Window* w = user::Lookup(dialog);
    if (!w || w->kind != user::Kind::Dialog)
        return;
    // Only marks and hides the dialog, so the procedure that called this can go on using it.
    // DialogBox destroys it after its loop ends.
    w->ended = true;
    w->result = result;
    w->visible = false;
    qtbackend::ApplyVisible(*w);
    // An empty message wakes a waiting modal loop so that it tests `ended` again.
    PostMessage(nullptr, WM_NULL, 0, 0);
}

namespace {

// A key that moves the focus about a dialog or works a control by its
// mnemonic: after it the controls show where the focus is.
bool MovesAbout(const MSG& msg) {
    if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR)
        return true;
    if (msg.message != WM_KEYDOWN)
        return false;
    switch (msg.wParam) {
        case VK_TAB:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Handles dialog keys and dispatches everything else itself. TRUE means the message is used up and
// the caller must not dispatch it again; FALSE means it does not belong to this dialog.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !user::Lookup(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !user::IsDescendant(dialog, msg->hwnd))
        return FALSE;
    const HWND focus = GetFocus();
    const user::Window* fw = user::IsDescendant(dialog, focus) ? user::Lookup(focus) : nullptr;
    const bool inEdit = fw && fw->kind == user::Kind::Edit;
    // Shift is read from the message, so it is the state recorded with the key and not the one at
    // this moment.
    const bool shift = (static_cast<DWORD>(msg->lParam) & user::kKeyShift) != 0;
    if (MovesAbout(*msg)) {
        if (const user::Window* d = user::Lookup(dialog))
            qtbackend::ShowFocusCues(*d);
    }
    // The focused control says which keys it takes itself.
    LRESULT code = 0;
    if (fw && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
        code = SendMessage(focus, WM_GETDLGCODE, msg->wParam, 0);
        // A control that wants the message gets it at once, ahead of Tab, arrows, Enter, Escape
        // and mnemonics.
        if (code & DLGC_WANTMESSAGE) {
            TranslateMessage(msg);
            DispatchMessage(msg);
            return TRUE;
        }
    }
    switch (msg->message) {
        case WM_KEYDOWN:
            switch (msg->wParam) {
                case VK_TAB: {
                    if (code & DLGC_WANTTAB)
                        break;
                    const HWND next = user::NextTabStop(dialog, fw ? focus : nullptr, shift);
                    if (next)
                        user::FocusControl(next);
                    return TRUE;
                }
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    // Left and Right stay with an edit field to move its caret, while Up and Down
                    // leave it for the next control of its group unless it asks for arrows.
                    if ((inEdit && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) ||
                        (code & DLGC_WANTARROWS)) {
                        break;
                    }
                    if (!fw)
                        return TRUE;
                    const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    const HWND next = user::NextInGroup(dialog, focus, back);
                    if (!next)
                        return TRUE;
                    user::FocusControl(next);
                    const user::Window* n = user::Lookup(next);
                    if (n && n->kind == user::Kind::Button &&
                        (n->buttonKind == user::ButtonKind::Radio ||
                         n->buttonKind == user::ButtonKind::AutoRadio)) {
                        // Arrows select as well as move among radio buttons, so the one reached is
                        // also clicked. It is looked up after the focus change, which may have
                        // destroyed it.
                        user::ClickControl(next);
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    WORD id = user::DefaultId(dialog);
                    // A focused push button answers Enter in place of the default: with the focus
                    // on Cancel, IDCANCEL is sent even if OK is the default. DefaultId sends a
                    // message, hence the check that the button has not died meanwhile.
                    if (fw && !fw->dead && fw->kind == user::Kind::Button &&
                        (fw->buttonKind == user::ButtonKind::Push ||
                         fw->buttonKind == user::ButtonKind::DefPush)) {
                        id = fw->id;
                    }
                    user::SendCommand(dialog, id);
                    return TRUE;
                }
                case VK_ESCAPE:
                    user::SendCommand(dialog, static_cast<WORD>(IDCANCEL));
                    return TRUE;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (msg->wParam == 9 || msg->wParam == 13 || msg->wParam == 27)
                return TRUE;
            // A plain letter works as a mnemonic only when the focused control does not take
            // typing. Space on a button is left to the button. A letter that matches nothing goes
            // on to be dispatched.
            if (!inEdit && !(code & DLGC_WANTCHARS) &&
                !(fw && fw->kind == user::Kind::Button && msg->wParam == ' ') &&
                user::DoMnemonic(dialog, static_cast<char>(msg->wParam & 0xFFu))) {
                return TRUE;
            }
            break;
        case WM_SYSCHAR:
            // Used up even without a match, so Alt with a letter does not go on from here to the
            // menu bar search in DefWindowProc.
            user::DoMnemonic(dialog, static_cast<char>(msg->wParam & 0xFFu));
            return TRUE;
        default:
            break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
