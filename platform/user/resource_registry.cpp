// The resource registry. Registrations may run from static initialisers, so
// every table lives in a function-local static.
#include "platform/user/resource_registry.h"

#include <map>
#include <new>
#include <string>

namespace user {

namespace {

// Integer ids and strings share one key space: id 12 becomes "#12", the same key as the string
// "#12". Letters a-z are raised, so "MainMenu" and "MAINMENU" are one name.
std::string KeyOf(LPCSTR name) {
    if (!name)
        return std::string();
    // This test must come before the string is built: an integer id is no pointer to text and
    // cannot be read as one.
    if (IS_INTRESOURCE(name)) {
        std::string key =
            std::to_string(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
        key.insert(key.begin(), '#');
        return key;
    }
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return key;
}

template <typename T>
std::map<std::string, T>& Table() {
    // One table for each value type, so a menu and an icon may share a name. Map entries stay at
    // their address as others are added, which the pointers from Find and the accelerator handles
    // depend on.
    static std::map<std::string, T> table;
    return table;
}

template <typename T>
bool Add(LPCSTR name, const T& value) {
    if (!name)
        return false;
    try {
        // Registering a name again overwrites the value in place, so a pointer Find gave out
        // earlier then shows the new value.
        Table<T>()[KeyOf(name)] = value;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

template <typename T>
const T* Find(LPCSTR name) {
    if (!name)
        return nullptr;
    try {
        auto& t = Table<T>();
        const auto it = t.find(KeyOf(name));
        return it == t.end() ? nullptr : &it->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

const MenuResource* FindMenuResource(LPCSTR name) {
    return Find<MenuResource>(name);
}
const AccelResource* FindAccelResource(LPCSTR name) {
    return Find<AccelResource>(name);
}

const resources::Icon* FindIconResource(LPCSTR name) {
    // This table holds pointers, so Find returns a pointer to a pointer, which must be checked
    // before it is followed.
    const auto* p = Find<const resources::Icon*>(name);
    return p ? *p : nullptr;
}

const resources::Dialog* FindDialogResource(LPCSTR name) {
    const auto* p = Find<const resources::Dialog*>(name);
    return p ? *p : nullptr;
}

}  // namespace user

namespace resources {

// Only the pointer and the count are stored, so the caller's array must live as long as the
// registry is used. An empty menu is refused, while RegisterAccelerators accepts a count of 0.
bool RegisterMenu(LPCSTR name, const MenuItem* items, std::size_t count) {
    if (!items || count == 0)
        return false;
    return user::Add(name, user::MenuResource{items, count});
}

bool RegisterAccelerators(LPCSTR name, const ACCEL* entries, std::size_t count) {
    if (!entries)
        return false;
    return user::Add(name, user::AccelResource{entries, count});
}

bool RegisterIcon(LPCSTR name, const Icon* icon) {
    if (!icon)
        return false;
    return user::Add(name, icon);
}

bool RegisterDialog(LPCSTR name, const Dialog* dialog) {
    if (!dialog)
        return false;
    return user::Add(name, dialog);
}

}  // namespace resources

namespace {

HICON__ g_applicationIcon{0};

}  // namespace

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    // Without an instance only the built-in icon can be loaded. It is in no table, so LookupIcon
    // returns null for its handle.
    if (!instance) {
        return name == IDI_APPLICATION ? &g_applicationIcon : nullptr;
    }
    const resources::Icon* icon = user::FindIconResource(name);
    // The registered icon itself stands as the handle; it is never written.
    return icon ? reinterpret_cast<HICON>(const_cast<resources::Icon*>(icon)) : nullptr;
}

// The handle is the address of the table entry itself, which is what LookupAccel compares.
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    const user::AccelResource* a = user::FindAccelResource(name);
    return a ? reinterpret_cast<HACCEL>(const_cast<user::AccelResource*>(a)) : nullptr;
}

namespace user {

const AccelResource* LookupAccel(HACCEL accel) {
    if (!accel)
        return nullptr;
    // The handle is only compared with known addresses, never followed, so a stale or foreign
    // value ends in null.
    for (const auto& entry : Table<AccelResource>()) {
        if (reinterpret_cast<HACCEL>(const_cast<AccelResource*>(&entry.second)) == accel) {
            return &entry.second;
        }
    }
    return nullptr;
}

const resources::Icon* LookupIcon(HICON icon) {
    if (!icon)
        return nullptr;
    for (const auto& entry : Table<const resources::Icon*>()) {
        if (reinterpret_cast<HICON>(const_cast<resources::Icon*>(entry.second)) == icon) {
            return entry.second;
        }
    }
    return nullptr;
}

}  // namespace user
