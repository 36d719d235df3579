// Creating and destroying windows.
#include "platform/user/create_window.h"

#include "platform/user/backend.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/focus.h"
#include "platform/user/low_memory.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/painting.h"
#include "platform/user/window_class.h"
#include "platform/user/window_layout.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <functional>
#include <new>

namespace user {

namespace {

// Turns a class name and a style into a live window and takes windows down again. Creation fills a
// record, links it into its parent, makes the native widget and then sends WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE before it shows the window. A handler can destroy
// the window during these messages, so the dead flag is checked along the way. Destruction passes
// over the tree three times: WM_DESTROY from the parent down, WM_NCDESTROY from the children up,
// then the release of widgets and records.
Kind KindOfClass(const std::string& name) {
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper == "BUTTON")
        return Kind::Button;
    if (upper == "EDIT")
        return Kind::Edit;
    if (upper == "STATIC")
        return Kind::Static;
    if (upper == kDialogClass)
        return Kind::Dialog;
    return Kind::Normal;
}

// The low four bits of the style select the button type; a type not listed becomes a plain push
// button.
ButtonKind ButtonKindOf(DWORD style) {
    switch (style & 0xFu) {
        case BS_DEFPUSHBUTTON:
            return ButtonKind::DefPush;
        case BS_CHECKBOX:
            return ButtonKind::Check;
        case BS_AUTOCHECKBOX:
            return ButtonKind::AutoCheck;
        case BS_RADIOBUTTON:
            return ButtonKind::Radio;
        case BS_AUTORADIOBUTTON:
            return ButtonKind::AutoRadio;
        case BS_GROUPBOX:
            return ButtonKind::Group;
        case BS_OWNERDRAW:
            return ButtonKind::OwnerDraw;
        default:
            return ButtonKind::Push;
    }
}

int g_cascade = 0;

void FinalDestroy(HWND handle) {
    Window* w = Lookup(handle);
    if (!w)
        return;
    // Each child takes itself out of the list.
    const std::vector<HWND> children = w->children;
    for (HWND c : children)
        FinalDestroy(c);
    ForgetFocus(handle);
    RemoveMessagesFor(handle);
    DropSurface(*w);
    // A top-level window owns its menu, so the menu tree is destroyed with it. A child has an
    // identifier in place of a menu.
    if (!(w->style & WS_CHILD) && w->menu) {
        DestroyMenuTree(w->menu);
        w->menu = nullptr;
    }
    qtbackend::DestroyNative(*w);
    if (Window* p = Lookup(w->parent)) {
        auto& list = p->children;
        list.erase(std::remove(list.begin(), list.end(), handle), list.end());
    }
    DeleteWindow(handle);
}

void SendDestroy(HWND handle) {
    Window* w = Lookup(handle);
    if (!w)
        return;
    // The parent hears WM_DESTROY before its children do, so its handler can still find them in
    // place.
    SendMessage(handle, WM_DESTROY, 0, 0);
    if (w->dead)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
        // Marking the child makes a DestroyWindow call on it from a handler return FALSE, so it is
        // not torn down twice.
        if (Window* cw = Lookup(c))
            cw->destroying = true;
        SendDestroy(c);
    }
}

// Works in the reverse order of SendDestroy: the children are told before their parent. The list
// is copied because a handler may change it.
void SendNcDestroy(HWND handle) {
    Window* w = Lookup(handle);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND c : children)
        SendNcDestroy(c);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
}

}  // namespace

HWND CreateWindowOfKind(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param,
                        const std::function<void(Window&)>& prepare) {
    const ClassInfo* cls = FindClass(className);
    if (!cls)
        return nullptr;
    // A child needs a living parent. A top-level window may have none, but a handle that is given
    // must still be valid.
    if ((style & WS_CHILD) && !Lookup(parent))
        return nullptr;
    if (!(style & WS_CHILD) && parent && !Lookup(parent))
        return nullptr;
    Window* w = NewWindow();
    if (!w)
        return nullptr;
    const HWND h = w->handle;
    try {
        w->className = cls->name;
        w->text = title ? title : "";
        // Extra bytes are kept as 16-bit words, rounded up: 3 bytes take (3 + 1) / 2 = 2 words.
        w->words.assign(static_cast<std::size_t>(cls->wndExtra + 1) / 2, 0);
    } catch (const std::bad_alloc&) {
        DeleteWindow(h);
        return nullptr;
    }
    w->proc = cls->proc;
    w->classStyle = cls->style;
    w->background = cls->background;
    w->icon = cls->icon;
    w->style = style;
    w->kind = KindOfClass(cls->name);
    if (w->kind == Kind::Button)
        w->buttonKind = ButtonKindOf(style);
    // The same parameter is an identifier for a child, cut to its low 16 bits, and a menu handle
    // for a top-level window, where an unknown handle counts as no menu.
    if (style & WS_CHILD) {
        w->parent = parent;
        w->id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(menuOrId) & 0xFFFFu);
    } else {
        w->owner = parent ? TopLevelOf(parent) : nullptr;
        w->menu = LookupMenu(menuOrId) ? menuOrId : nullptr;
    }
    w->enabled = !(style & WS_DISABLED);
    if (!(style & WS_CHILD)) {
        const int sw = qtbackend::ScreenWidth();
        const int sh = qtbackend::ScreenHeight();
        if (x == CW_USEDEFAULT) {
            // The default position steps down the screen and starts over after eight windows: the
            // first is at 24, the eighth at 24 + 24 * 7 = 192, the ninth at 24 again. A default x
            // replaces y as well.
            x = 24 + 24 * (g_cascade % 8);
            y = 24 + 24 * (g_cascade % 8);
            ++g_cascade;
        }
        if (width == CW_USEDEFAULT) {
            // A default width sets both sizes. On an 800 by 600 screen this gives min(640, 600) =
            // 600 by min(480, 450) = 450.
            width = std::min(640, sw * 3 / 4);
            height = std::min(480, sh * 3 / 4);
        }
    }
    w->x = x;
    w->y = y;
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    // The hook runs before the window has a widget or gets a message, so fields set here, such as
    // a dialog's procedure, already count for WM_NCCREATE.
    if (prepare)
        prepare(*w);
    if (Window* p = Lookup(w->parent)) {
        try {
            p->children.push_back(h);
        } catch (const std::bad_alloc&) {
            DeleteWindow(h);
            return nullptr;
        }
    }
    // The handle was appended to the parent just above, so removing the last entry undoes that.
    if (!qtbackend::CreateNative(*w)) {
        if (Window* p = Lookup(w->parent))
            p->children.pop_back();
        DeleteWindow(h);
        return nullptr;
    }
    if (w->menu) {
        AttachMenu(h, w->menu);
        qtbackend::ApplyMenuBar(*w);
    }
    Relayout(*w);
    if (w->kind == Kind::Normal || w->kind == Kind::Dialog ||
        (w->kind == Kind::Button && w->buttonKind == ButtonKind::OwnerDraw)) {
        w->paintable = true;
    }

    ApplyMinMax(*w);
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = static_cast<SHORT>(width);
    cs.cy = static_cast<SHORT>(height);
    cs.x = static_cast<SHORT>(x);
    cs.y = static_cast<SHORT>(y);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    LowCopy<CREATESTRUCT> low(cs);
    if (!low.get()) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!SendMessage(h, WM_NCCREATE, 0, low.lParam()) || w->dead) {
        DestroyWindow(h);
        return nullptr;
    }
    {
        RECT r{0, 0, static_cast<SHORT>(w->width), static_cast<SHORT>(w->height)};
        LowCopy<RECT> lowRect(r);
        SendMessage(h, WM_NCCALCSIZE, 0, lowRect.lParam());
    }
    // A result of -1 from WM_CREATE cancels the window. dead is tested before the send, for the
    // messages already handled, and again after it.
    if (w->dead || SendMessage(h, WM_CREATE, 0, low.lParam()) == -1 || w->dead) {
        DestroyWindow(h);
        return nullptr;
    }
    SendMessage(h, WM_SIZE, SIZE_RESTORED,
                MAKELONG(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
    if (!w->dead) {
        SendMessage(
            h, WM_MOVE, 0,
            MAKELONG(static_cast<WORD>(w->x + w->clientX), static_cast<WORD>(w->y + w->clientY)));
    }
    if (w->dead)
        return nullptr;
    if (style & WS_VISIBLE) {
        w->visible = true;
        qtbackend::ApplyVisible(*w);
        AddInvalid(*w, ClientRect(*w), true);
    }
    qtbackend::ApplyEnabled(*w);
    return h;
}

}  // namespace user

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, SHORT x, SHORT y, SHORT width,
                  SHORT height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return user::CreateWindowOfKind(className, title, style, x, y, width, height, parent, menuOrId,
                                    instance, param, nullptr);
}

BOOL DestroyWindow(HWND window) {
    user::Window* w = user::Lookup(window);
    if (!w || w->destroying)
        return FALSE;
    // Set before a message goes out, so a handler that calls DestroyWindow on the same window gets
    // FALSE and does not start over.
    w->destroying = true;
    const bool wasActive = GetActiveWindow() == window;
    // Owned windows go first.
    for (HWND other : user::AllWindows()) {
        const user::Window* o = user::Lookup(other);
        if (o && !(o->style & WS_CHILD) && o->owner == window && !o->destroying) {
            DestroyWindow(other);
        }
    }
    if (w->dead)
        return TRUE;
    w->visible = false;
    qtbackend::ApplyVisible(*w);
    user::SendDestroy(window);
    user::SendNcDestroy(window);
    // Read now, because FinalDestroy deletes the record.
    const HWND owner = w->owner;
    user::FinalDestroy(window);
    // The owner takes the activation over, and with it the focus when it is
    // enabled.
    if (wasActive)
        user::SetActive(user::Lookup(owner) ? owner : nullptr);
    return TRUE;
}
