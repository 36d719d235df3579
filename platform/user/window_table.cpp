// The handle table. Destroyed windows wait here until they are freed
// (window_lifetime.h).
#include "platform/user/window_table.h"

#include "platform/user/window_lifetime.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

namespace user {

namespace {

// Owns the Window objects. A live one sits in a map under its handle value; DeleteWindow moves it
// to the dead list, where it stays readable until FreeDeadWindows runs with no Callout in
// existence. Keys only grow, so walking the map gives creation order, which the listing and search
// functions rely on.
std::map<std::uintptr_t, std::unique_ptr<Window>>& Table() {
    static std::map<std::uintptr_t, std::unique_ptr<Window>> table;
    return table;
}

// Destroyed windows waiting to be freed. Room for every window is kept, so
// that moving one here never needs memory.
std::vector<std::unique_ptr<Window>>& Dead() {
    static std::vector<std::unique_ptr<Window>> dead;
    return dead;
}

std::uintptr_t g_next = 1;
unsigned g_callouts = 0;

}  // namespace

Callout::Callout() noexcept {
    ++g_callouts;
}

Callout::~Callout() {
    --g_callouts;
}

void FreeDeadWindows() {
    // Callouts nest, so the count must be back at zero: an outer call may still hold a pointer to
    // a dead window.
    if (g_callouts == 0)
        Dead().clear();
}

Window* Lookup(HWND window) {
    if (!window)
        return nullptr;
    auto& t = Table();
    const auto it = t.find(reinterpret_cast<std::uintptr_t>(window));
    return it == t.end() ? nullptr : it->second.get();
}

Window* NewWindow() {
    std::unique_ptr<Window> w(new (std::nothrow) Window);
    if (!w)
        return nullptr;
    // Tokens in steps of 16 keep handles looking like aligned pointers.
    const std::uintptr_t key = 0x10000u + (g_next++) * 16u;
    w->handle = reinterpret_cast<HWND>(key);
    Window* raw = w.get();
    try {
        // Reserving for live and dead windows together lets the push_back in DeleteWindow run
        // without allocating. It must come before the window enters the table.
        Dead().reserve(Table().size() + Dead().size() + 1);
        Table().emplace(key, std::move(w));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return raw;
}

void DeleteWindow(HWND window) {
    auto& t = Table();
    const auto it = t.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == t.end())
        return;
    it->second->dead = true;
    // The object is moved out before its entry is erased; erasing first would free it.
    Dead().push_back(std::move(it->second));
    t.erase(it);
}

std::vector<HWND> AllWindows() {
    std::vector<HWND> out;
    for (const auto& entry : Table())
        out.push_back(entry.second->handle);
    return out;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    for (const auto& entry : Table()) {
        const Window& w = *entry.second;
        if (!(w.style & WS_CHILD) && !w.destroying)
            out.push_back(w.handle);
    }
    return out;
}

HWND FirstWindow(const std::function<bool(const Window&)>& match) {
    for (const auto& entry : Table()) {
        if (match(*entry.second))
            return entry.second->handle;
    }
    return nullptr;
}

HWND TopLevelOf(HWND window) {
    Window* w = Lookup(window);
    // A child whose parent is gone is its own top.
    while (w && (w->style & WS_CHILD) && Lookup(w->parent))
        w = Lookup(w->parent);
    return w ? w->handle : nullptr;
}

bool IsDescendant(HWND ancestor, HWND window) {
    for (Window* w = Lookup(window); w; w = Lookup(w->parent)) {
        // A window counts as its own descendant.
        if (w->handle == ancestor)
            return true;
        // The walk ends at a top-level window, so an owner is no ancestor.
        if (!(w->style & WS_CHILD))
            break;
    }
    return false;
}

}  // namespace user
