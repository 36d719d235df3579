// What a screen reader says a window shows, beyond its text.
#include "platform/user/backend.h"
#include "platform/user/window_table.h"

#include <new>

void SetWindowDescription(HWND window, LPCSTR text) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return;
    const char* t = text ? text : "";
    if (w->description == t)
        return;
    try {
        w->description = t;
    } catch (const std::bad_alloc&) {
        return;
    }
    qtbackend::ApplyDescription(*w);
}
