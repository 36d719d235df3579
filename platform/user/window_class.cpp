// Window classes: registered by name, once each.
#include "platform/user/window_class.h"

#include "platform/user/window_table.h"

#include <cstring>
#include <map>
#include <new>

namespace user {

namespace {

// Keeps class records in a map keyed by name, with letter case significant. RegisterClass checks
// the program's WNDCLASS, copies it into a ClassInfo and stores it through AddClass, while
// FindClass hands out pointers into the map. Such a pointer stays good as other classes are added,
// until RemoveProgramClasses erases its entry.
std::map<std::string, ClassInfo>& Classes() {
    static std::map<std::string, ClassInfo> classes;
    return classes;
}

ATOM g_nextAtom = 0xC000;

}  // namespace

const ClassInfo* FindClass(LPCSTR name) {
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    const auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : &it->second;
}

bool AddClass(const ClassInfo& info) {
    try {
        // emplace leaves an existing entry untouched and reports false for a duplicate name.
        return Classes().emplace(info.name, info).second;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void RemoveProgramClasses() {
    auto& c = Classes();
    for (auto it = c.begin(); it != c.end();) {
        it = it->second.system ? std::next(it) : c.erase(it);
    }
}

}  // namespace user

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        return 0;
    }
    if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || user::FindClass(wc->lpszClassName))
        return 0;
    user::ClassInfo info;
    try {
        info.name = wc->lpszClassName;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    info.style = wc->style;
    info.proc = wc->lpfnWndProc;
    info.wndExtra = wc->cbWndExtra;
    info.icon = wc->hIcon;
    info.background = wc->hbrBackground;
    // Counts up from 0xC000 and stays at 0xFFFF, as wrapping round would reach 0, which means
    // failure.
    info.atom = user::g_nextAtom == 0xFFFF ? 0xFFFF : user::g_nextAtom++;
    if (!user::AddClass(info))
        return 0;
    return info.atom;
}

