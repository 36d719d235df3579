// Menus: built from resources, their item states, and the messages they send.
// Menu handles are 16-bit tokens because WM_INITMENUPOPUP carries the popup
// in wParam.
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/modal_loop.h"

#include "platform/user/backend.h"
#include "platform/user/resource_registry.h"
#include "platform/user/window_table.h"

#include <map>
#include <memory>
#include <new>

namespace user {

namespace {

std::map<std::uintptr_t, std::unique_ptr<Menu>>& Menus() {
    static std::map<std::uintptr_t, std::unique_ptr<Menu>> menus;
    return menus;
}

// The next handle to try. It wraps from 0xFFFF to 0x100, so the handle of a destroyed menu comes
// back only after the counter has gone round.
std::uintptr_t g_nextMenu = 0x100;

Menu* NewMenu() {
    auto& t = Menus();
    // The range 0x100 to 0xFFFF holds 0xFF00 handles; stopping at 0xFE00 menus keeps some free, so
    // the search below always ends.
    if (t.size() >= 0xFE00u)
        return nullptr;
    while (t.count(g_nextMenu))
        g_nextMenu = g_nextMenu >= 0xFFFFu ? 0x100 : g_nextMenu + 1;
    const std::uintptr_t key = g_nextMenu;
    g_nextMenu = g_nextMenu >= 0xFFFFu ? 0x100 : g_nextMenu + 1;
    std::unique_ptr<Menu> m(new (std::nothrow) Menu);
    if (!m)
        return nullptr;
    m->handle = reinterpret_cast<HMENU>(key);
    // Read before the move. The map owns the Menu through a pointer, so this address holds until
    // the entry is erased, whatever else is added.
    Menu* raw = m.get();
    try {
        t.emplace(key, std::move(m));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return raw;
}

// Reads one level of resource items starting at *pos.
bool Build(Menu& menu, const resources::MenuItem* items, std::size_t count, std::size_t* pos,
           int depth) {
    if (depth > 16)
        return false;
    // All levels share *pos, and MF_END closes the level it is read on. With File (popup), Open,
    // Exit (end), Help (end), the top level reads File, the nested call reads Open and Exit and
    // leaves *pos at 3, and the top level then reads Help and stops.
    while (*pos < count) {
        const resources::MenuItem& r = items[(*pos)++];
        MenuItem item;
        // MF_END only shapes the tree and is not kept in the item.
        item.flags = r.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
        item.id = r.id;
        try {
            item.text = r.text ? r.text : "";
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (r.flags & MF_POPUP) {
            Menu* sub = NewMenu();
            if (!sub)
                return false;
            item.popup = sub->handle;
            if (!Build(*sub, items, count, pos, depth + 1))
                return false;
        }
        try {
            menu.items.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (r.flags & MF_END)
            break;
    }
    return true;
}

// The menu and position of the item with `command`, searched depth first.
Menu* FindItem(Menu& menu, UINT command, std::size_t* index, int depth = 0) {
    if (depth > 16)
        return nullptr;
    // A popup is searched but never matched by its own id, and separators are skipped, so command
    // 0 cannot hit one. With duplicate ids the first in depth-first order wins.
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (item.flags & MF_POPUP) {
            if (Menu* sub = LookupMenu(item.popup)) {
                if (Menu* found = FindItem(*sub, command, index, depth + 1))
                    return found;
            }
        } else if (!(item.flags & MF_SEPARATOR) && item.id == command) {
            *index = i;
            return &menu;
        }
    }
    return nullptr;
}

// With MF_BYPOSITION the id is an index into this very menu; otherwise it is a command looked for
// in the popups too. *owner is therefore the menu that really holds the item, perhaps a nested
// one, and that is the one whose native states callers must refresh. The result points into its
// item vector, so adding items would invalidate it.
MenuItem* ItemOf(HMENU handle, UINT id, UINT flags, Menu** owner) {
    Menu* menu = LookupMenu(handle);
    if (!menu)
        return nullptr;
    std::size_t index = 0;
    if (flags & MF_BYPOSITION) {
        if (id >= menu->items.size())
            return nullptr;
        index = id;
    } else {
        menu = FindItem(*menu, id, &index);
        if (!menu)
            return nullptr;
    }
    *owner = menu;
    return &menu->items[index];
}

// Records the window through the whole tree. Each popup gets its position in its direct parent as
// barIndex, while the menu passed in first keeps its own.
void SetOwner(Menu& menu, HWND owner, int depth = 0) {
    if (depth > 16)
        return;
    menu.owner = owner;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        if (Menu* sub = LookupMenu(menu.items[i].popup)) {
            sub->barIndex = static_cast<int>(i);
            SetOwner(*sub, owner, depth + 1);
        }
    }
}

}  // namespace

// A destroyed or unknown handle gives null, so callers also use this to test whether a stored
// handle is still alive.
Menu* LookupMenu(HMENU menu) {
    if (!menu)
        return nullptr;
    auto& t = Menus();
    const auto it = t.find(reinterpret_cast<std::uintptr_t>(menu));
    return it == t.end() ? nullptr : it->second.get();
}

void DestroyMenuTree(HMENU handle) {
    Menu* menu = LookupMenu(handle);
    if (!menu)
        return;
    // Copied because the erase frees the Menu and its items. Erasing before descending also means
    // that a popup leading back to this handle finds nothing and the recursion ends.
    const std::vector<MenuItem> items = menu->items;
    Menus().erase(reinterpret_cast<std::uintptr_t>(handle));
    for (const MenuItem& item : items) {
        if (item.popup)
            DestroyMenuTree(item.popup);
    }
}

void ResetMenus() {
    Menus().clear();
}

void InitPopup(HWND frame, int index) {
    const Window* w = Lookup(frame);
    Menu* bar = w ? LookupMenu(w->menu) : nullptr;
    if (!bar || index < 0 || static_cast<std::size_t>(index) >= bar->items.size())
        return;
    // A plain item on the bar has no popup and gets no message. Nothing is read from the menu
    // after the send, since the handler may have destroyed it.
    const HMENU popup = bar->items[static_cast<std::size_t>(index)].popup;
    if (!LookupMenu(popup))
        return;
    SendMessage(frame, WM_INITMENUPOPUP,
                static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(popup)),
                MAKELONG(static_cast<WORD>(index), 0));
}

// The index and popup describe the entry on the bar, even when the command sits deeper; only the
// state comes from the item itself. For a command directly on the bar the popup is null. Each
// output may be null, and none is written when the result is false.
bool FindCommand(HMENU barHandle, UINT command, int* index, HMENU* popup, UINT* state) {
    Menu* bar = LookupMenu(barHandle);
    if (!bar)
        return false;
    for (std::size_t i = 0; i < bar->items.size(); ++i) {
        const MenuItem& top = bar->items[i];
        Menu* sub = LookupMenu(top.popup);
        std::size_t at = 0;
        Menu* holder = nullptr;
        if (sub) {
            holder = FindItem(*sub, command, &at);
        } else if (!(top.flags & (MF_POPUP | MF_SEPARATOR)) && top.id == command) {
            holder = bar;
            at = i;
        }
        if (!holder)
            continue;
        if (index)
            *index = static_cast<int>(i);
        if (popup)
            *popup = sub ? sub->handle : nullptr;
        if (state)
            *state = holder->items[at].flags;
        return true;
    }
    return false;
}

void AttachMenu(HWND owner, HMENU handle) {
    if (Menu* m = LookupMenu(handle))
        SetOwner(*m, owner);
}

// Lets the program update the items just before they are shown, then copies their flags to the
// native menu.
void OnMenuAboutToShow(HMENU popup) {
    Menu* m = LookupMenu(popup);
    if (!m || !Lookup(m->owner))
        return;
    SendMessage(m->owner, WM_INITMENUPOPUP,
                static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(popup)),
                MAKELONG(static_cast<WORD>(m->barIndex < 0 ? 0 : m->barIndex), 0));
    // Looked up again because the handler may have destroyed the menu.
    if ((m = LookupMenu(popup)) != nullptr)
        qtbackend::ApplyMenuStates(*m);
}

void OnMenuBarActivated(HWND frame) {
    const Window* w = Lookup(frame);
    const Menu* bar = w ? LookupMenu(w->menu) : nullptr;
    if (!bar)
        return;
    // The bar is not touched after this: a handler may destroy the window or its menu, and
    // InitPopup checks frame, bar and index anew on each turn.
    const std::size_t count = bar->items.size();
    for (std::size_t i = 0; i < count; ++i)
        InitPopup(frame, static_cast<int>(i));
}

void OnMenuChosen(HMENU handle, int position) {
    Menu* m = LookupMenu(handle);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return;
    const MenuItem& item = m->items[static_cast<std::size_t>(position)];
    if (item.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR))
        return;
    const Window* owner = Lookup(m->owner);
    if (!owner || !owner->enabled)
        return;
    PostMessage(m->owner, WM_COMMAND, item.id, 0);
    RefreshMenusWhenIdle(m->owner, true);
}

void RefreshMenusWhenIdle(HWND frame, bool announce) {
    // Not in a modal loop the command runs: only once it has returned.
    const int depth = ModalDepth();
    AddIdleHook([frame, announce, depth] {
        if (ModalDepth() > depth)
            return true;
        if (Lookup(frame))
            OnMenuBarActivated(frame);
        if (announce)
            qtbackend::AnnounceFocus();
        return false;
    });
}

}  // namespace user

// The instance is ignored; the name alone selects the resource.
HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const user::MenuResource* r = user::FindMenuResource(name);
    if (!r)
        return nullptr;
    user::Menu* bar = user::NewMenu();
    if (!bar)
        return nullptr;
    std::size_t pos = 0;
    if (!user::Build(*bar, r->items, r->count, &pos, 0)) {
        user::DestroyMenuTree(bar->handle);
        return nullptr;
    }
    return bar->handle;
}

HMENU GetMenu(HWND window) {
    const user::Window* w = user::Lookup(window);
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    // The window may still hold the handle of a menu that is gone, which is reported as none.
    return user::LookupMenu(w->menu) ? w->menu : nullptr;
}

HMENU GetSubMenu(HMENU menu, SHORT position) {
    const user::Menu* m = user::LookupMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return nullptr;
    const HMENU sub = m->items[static_cast<std::size_t>(position)].popup;
    return user::LookupMenu(sub) ? sub : nullptr;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    user::Menu* owner = nullptr;
    user::MenuItem* item = user::ItemOf(menu, id, flags, &owner);
    if (!item)
        return -1;
    // Both bits are replaced together, so flags with neither bit enable the item. The old bits are
    // returned: a grayed item that is enabled gives MF_GRAYED, an enabled one 0, and a missing one
    // -1.
    const BOOL old = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = static_cast<UINT>((item->flags & ~(MF_GRAYED | MF_DISABLED)) |
                                    (flags & (MF_GRAYED | MF_DISABLED)));
    qtbackend::ApplyMenuStates(*owner);
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    user::Menu* owner = nullptr;
    user::MenuItem* item = user::ItemOf(menu, id, flags, &owner);
    if (!item)
        return 0xFFFFFFFFu;
    // Returns MF_CHECKED or 0 as it was before the change, so the all-ones value for a missing
    // item cannot be mistaken for a state.
    const DWORD old = item->flags & MF_CHECKED;
    item->flags = static_cast<UINT>((item->flags & ~MF_CHECKED) | (flags & MF_CHECKED));
    qtbackend::ApplyMenuStates(*owner);
    return old;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    user::Menu* owner = nullptr;
    const user::MenuItem* item = user::ItemOf(menu, id, flags, &owner);
    if (!item)
        return 0xFFFF;
    return static_cast<UINT>(item->flags &
                             (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR));
}

BOOL DrawMenuBar(HWND window) {
    const user::Window* w = user::Lookup(window);
    user::Menu* m = w ? user::LookupMenu(w->menu) : nullptr;
    if (!m)
        return FALSE;
    qtbackend::ApplyMenuStates(*m);
    return TRUE;
}

