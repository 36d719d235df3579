// The standard scroll bars of a window. A bar whose range is empty (minimum
// equal to maximum) is hidden and the client area takes its place.
#include "platform/user/backend.h"
#include "platform/user/window_layout.h"
#include "platform/user/window_table.h"

#include <algorithm>

namespace {

// The bar number is also the index into `bars`, so anything but the two standard bars must be
// refused here.
user::Window* BarWindow(HWND window, SHORT bar) {
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    return user::Lookup(window);
}

}  // namespace

SHORT SetScrollPos(HWND window, SHORT bar, SHORT pos, BOOL) {
    user::Window* w = BarWindow(window, bar);
    if (!w)
        return 0;
    user::ScrollBar& b = w->bars[bar];
    const SHORT old = b.pos;
    // A range may run backwards, but std::clamp needs its lower bound first: with a range of 100
    // to 0, position 150 becomes 100.
    b.pos = std::clamp(pos, std::min(b.min, b.max), std::max(b.min, b.max));
    qtbackend::ApplyScrollBar(*w, bar);
    return old;
}

SHORT GetScrollPos(HWND window, SHORT bar) {
    const user::Window* w = BarWindow(window, bar);
    return w ? w->bars[bar].pos : 0;
}

void SetScrollRange(HWND window, SHORT bar, SHORT min, SHORT max, BOOL) {
    user::Window* w = BarWindow(window, bar);
    if (!w)
        return;
    user::ScrollBar& b = w->bars[bar];
    b.min = min;
    b.max = max;
    b.pos = std::clamp(b.pos, std::min(min, max), std::max(min, max));
    // A new range can show or hide the bar and so change the client area. The old size must be
    // read before Relayout, since ClientSizeChanged needs it.
    const int oldW = w->clientWidth;
    const int oldH = w->clientHeight;
    const bool changed = user::Relayout(*w);
    qtbackend::ApplyScrollBar(*w, bar);
    if (changed)
        user::ClientSizeChanged(*w, oldW, oldH, true);
}

// Either pointer may be null. An unknown window or bar gives 0 for both ends.
void GetScrollRange(HWND window, SHORT bar, SHORT* min, SHORT* max) {
    const user::Window* w = BarWindow(window, bar);
    if (min)
        *min = w ? w->bars[bar].min : 0;
    if (max)
        *max = w ? w->bars[bar].max : 0;
}
