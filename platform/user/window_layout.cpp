// The layout of a window's non-client parts.
#include "platform/user/window_layout.h"

#include "platform/gdi/surface.h"
#include "platform/user/backend.h"
#include "platform/user/low_memory.h"
#include "platform/user/painting.h"

#include <algorithm>
#include <vector>

namespace user {

// Derives the client area from a window's outer size and carries a change of it to the backing
// store, the invalid list and the window procedure. A caller saves the old client size, runs
// Relayout, then passes the old size to ClientSizeChanged, which reads the new one from the
// window. ApplyMinMax is separate: it asks the window procedure for size limits and passes the
// minimum on to the backend.
bool HasBar(const WindowView& w, int bar) {
    if (w.kind != Kind::Normal && w.kind != Kind::Dialog)
        return false;
    return (w.style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
}

bool Relayout(Window& w, bool moveOuter) {
    const int oldW = w.clientWidth;
    const int oldH = w.clientHeight;
    // Controls have no border, menu or standard bars here, so the client area is the whole outer
    // rectangle.
    if (w.kind != Kind::Normal && w.kind != Kind::Dialog) {
        w.clientX = 0;
        w.clientY = 0;
        w.clientWidth = std::max(w.width, 0);
        w.clientHeight = std::max(w.height, 0);
    } else {
        const int border = ((w.style & WS_CHILD) && (w.style & WS_BORDER)) ? 1 : 0;
        const int menu = (w.style & WS_CHILD) ? 0 : qtbackend::MenuBarHeight(w);
        const int ext = qtbackend::ScrollBarExtent();
        for (int i = 0; i < 2; ++i) {
            // A bar whose range is empty (min equals max) is hidden and takes no room, though the
            // style bit stays set.
            w.barShown[i] = HasBar(w, i) && w.bars[i].min != w.bars[i].max;
        }
        w.clientX = border;
        w.clientY = border + menu;
        // The vertical bar narrows the client area and the horizontal one shortens it. A 300 by
        // 200 top-level window with a menu 22 high and a vertical bar 16 wide gets 284 by 178.
        w.clientWidth = std::max(0, w.width - 2 * border - (w.barShown[SB_VERT] ? ext : 0));
        w.clientHeight =
            std::max(0, w.height - 2 * border - menu - (w.barShown[SB_HORZ] ? ext : 0));
    }
    qtbackend::ApplyGeometry(w, moveOuter);
    return oldW != w.clientWidth || oldH != w.clientHeight;
}

void ClientSizeChanged(Window& w, int oldWidth, int oldHeight, bool send) {
    // The surface is kept at 1 by 1 or more even when the client area is empty.
    if (w.surface) {
        gdi::ResizeSurface(w.surface, std::max(w.clientWidth, 1), std::max(w.clientHeight, 1));
    }
    // Drop invalid parts that left the client area.
    const RECT all = ClientRect(w);
    std::vector<RECT> kept;
    for (const RECT& r : w.invalid) {
        RECT c{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
               std::min(r.bottom, all.bottom)};
        if (c.left < c.right && c.top < c.bottom)
            kept.push_back(c);
    }
    w.invalid.swap(kept);
    const bool wider = w.clientWidth != oldWidth;
    const bool taller = w.clientHeight != oldHeight;
    if (((w.classStyle & CS_HREDRAW) && wider) || ((w.classStyle & CS_VREDRAW) && taller)) {
        AddInvalid(w, all, true);
    } else {
        // The newly uncovered parts need a paint.
        if (w.clientWidth > oldWidth) {
            // Growing from 100 to 130 wide invalidates only x 100 to 130; shrinking adds nothing.
            AddInvalid(w, RECT{static_cast<SHORT>(oldWidth), 0, all.right, all.bottom}, true);
        }
        if (w.clientHeight > oldHeight) {
            AddInvalid(w, RECT{0, static_cast<SHORT>(oldHeight), all.right, all.bottom}, true);
        }
    }
    // Sent last, when size, surface and invalid list agree, because the procedure may paint or
    // destroy the window. OnNativeResize passes false and posts the message itself.
    if (send) {
        SendMessage(w.handle, WM_SIZE, SIZE_RESTORED,
                    MAKELONG(static_cast<WORD>(w.clientWidth), static_cast<WORD>(w.clientHeight)));
    }
}

void ApplyMinMax(Window& w) {
    if (w.style & WS_CHILD)
        return;
    MINMAXINFO mmi{};
    const int sw = qtbackend::ScreenWidth();
    const int sh = qtbackend::ScreenHeight();
    mmi.ptMaxSize = POINT{static_cast<SHORT>(sw), static_cast<SHORT>(sh)};
    mmi.ptMinTrackSize = POINT{1, 1};
    mmi.ptMaxTrackSize = POINT{static_cast<SHORT>(sw), static_cast<SHORT>(sh)};
    {
        LowCopy<MINMAXINFO> low(mmi);
        if (!low.get())
            return;
        SendMessage(w.handle, WM_GETMINMAXINFO, 0, low.lParam());
        // The procedure writes its answer into the low copy, so it is read back before that copy
        // goes out of scope.
        mmi = *low.get();
    }
    if (!w.dead)
        qtbackend::ApplyMinimumSize(w, mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y);
}

}  // namespace user
