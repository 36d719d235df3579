// Invalid regions, paint contexts on the backing stores, and scrolling.
#include "platform/user/painting.h"

#include "platform/gdi/surface.h"
#include "platform/user/backend.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <new>
#include <vector>

namespace user {

namespace {

// Right and bottom are exclusive, so a rectangle of zero width or height is empty, and so is the
// inverted one Intersect gives for rectangles that do not meet.
bool Empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Disjoint inputs give an inverted rectangle, not a zeroed one: spans 0-10 and 20-30 give left 20,
// right 10. Callers test the result with Empty before using it.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Rectangles that only share an edge do not overlap: 0-10 and 10-20 meet in 10-10, which is empty.
// Merge therefore keeps neighbours apart.
bool Overlap(const RECT& a, const RECT& b) {
    return !Empty(Intersect(a, b));
}

// Takes in the gap between the two as well. An empty rectangle is not skipped: its corners would
// stretch the result.
RECT Bound(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Adds r, merging every rectangle it overlaps into one bounding rectangle.
void Merge(std::vector<RECT>& list, RECT r) {
    bool merged = true;
    while (merged) {
        merged = false;
        // The scan starts over after each merge, because the grown rectangle may now reach one
        // already passed. With 0-10 and 20-30 in the list, adding 5-25 grows to 0-25 and then to
        // 0-30. Each round erases an entry, so the loop ends, and the rectangle then added
        // overlaps none of the others.
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (Overlap(*it, r)) {
                r = Bound(*it, r);
                list.erase(it);
                merged = true;
                break;
            }
        }
    }
    try {
        list.push_back(r);
    } catch (const std::bad_alloc&) {
        // Keep what fits: the whole client area stays invalid through the
        // first rectangle.
        if (!list.empty())
            list.front() = Bound(list.front(), r);
    }
}

// Labels, check boxes, radio buttons, group boxes and push buttons are
// drawn by the backend over their parent's pixels, which must therefore be
// painted beneath them.
bool DrawnOverParent(const Window& c) {
    return c.kind == Kind::Static ||
           (c.kind == Kind::Button && c.buttonKind != ButtonKind::OwnerDraw);
}

// The parts of `region` that no visible child window with pixels of its own
// covers.
std::vector<RECT> OutsideChildren(const Window& w, std::vector<RECT> region) {
    // Each child cuts its rectangle out of what the earlier ones left. A region spanning 0-50 with
    // a child at x 10, width 20, of the same height leaves 0-10 and 30-50.
    for (HWND child : w.children) {
        const Window* c = Lookup(child);
        if (!c || !c->visible || DrawnOverParent(*c))
            continue;
        const RECT cover{static_cast<SHORT>(c->x), static_cast<SHORT>(c->y),
                         static_cast<SHORT>(c->x + c->width), static_cast<SHORT>(c->y + c->height)};
        std::vector<RECT> rest;
        for (const RECT& r : region)
            gdi::SubtractRectParts(r, cover, rest);
        region.swap(rest);
    }
    return region;
}

// A context that draws nothing, for a paint whose region is all covered.
HDC NothingDC() {
    static gdi::Surface* nothing = gdi::CreateSurface(1, 1);
    const RECT none{0, 0, 0, 0};
    return gdi::CreateSurfaceDC(nothing, POINT{0, 0}, &none, 1);
}

HDC WindowDC(HWND window) {
    Window* w = Lookup(window);
    if (!w || !EnsureSurface(*w))
        return nullptr;
    return gdi::CreateSurfaceDC(w->surface, POINT{0, 0}, nullptr, 0);
}

SHORT ReleaseWindowDC(HWND window, HDC dc) {
    gdi::ReleaseSurfaceDC(dc);
    // The window is looked up again since it may be gone by the time its context is released. What
    // was drawn is not recorded, so the whole client area is passed on.
    if (Window* w = Lookup(window))
        qtbackend::UpdateClient(*w, ClientRect(*w));
    return 1;
}

}  // namespace

RECT ClientRect(const Window& w) {
    return RECT{0, 0, static_cast<SHORT>(w.clientWidth), static_cast<SHORT>(w.clientHeight)};
}

void InstallWindowDCProvider() {
    gdi::SetWindowDCProvider(&WindowDC, &ReleaseWindowDC);
}

// A client area of zero width or height still gets a surface of at least 1 by 1. An existing
// surface is returned without comparing its size with the client area.
gdi::Surface* EnsureSurface(Window& w) {
    if (!w.surface && w.paintable)
        w.surface = gdi::CreateSurface(std::max(w.clientWidth, 1), std::max(w.clientHeight, 1));
    return w.surface;
}

void AddInvalid(Window& w, const RECT& r, bool erase) {
    if (!w.paintable)
        return;
    const RECT c = Intersect(r, ClientRect(w));
    if (Empty(c))
        return;
    // The request to erase sticks: a later call without it does not take it back, and BeginPaint
    // applies it to the whole next paint. Waking the backend is left to the caller.
    Merge(w.invalid, c);
    if (erase)
        w.erase = true;
}

void DropSurface(Window& w) {
    if (w.surface)
        gdi::DestroySurface(w.surface);
    w.surface = nullptr;
    w.invalid.clear();
}

}  // namespace user

void InvalidateRect(HWND window, const RECT* r, BOOL erase) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return;
    user::AddInvalid(*w, r ? *r : user::ClientRect(*w), erase != FALSE);
    qtbackend::Wake();
}

void ValidateRect(HWND window, const RECT* r) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return;
    if (!r) {
        w->invalid.clear();
        w->erase = false;
        return;
    }
    // The remainder is built aside and swapped in only when complete, so running out of memory
    // leaves the region as it was and costs only extra painting.
    std::vector<RECT> out;
    try {
        for (const RECT& a : w->invalid)
            gdi::SubtractRectParts(a, *r, out);
    } catch (const std::bad_alloc&) {
        return;
    }
    w->invalid.swap(out);
    // With nothing left to paint, a pending erase has no paint to go with.
    if (w->invalid.empty())
        w->erase = false;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
    user::Window* w = user::Lookup(window);
    if (!ps)
        return nullptr;
    *ps = PAINTSTRUCT{};
    if (!w || !w->paintable)
        return nullptr;
    std::vector<RECT> region;
    // The region and the erase flag are taken from the window before any message is sent, so
    // whatever is invalidated during the erase or the painting is kept for the next paint.
    region.swap(w->invalid);
    try {
        region = user::OutsideChildren(*w, std::move(region));
    } catch (const std::bad_alloc&) {
    }
    const bool erase = w->erase;
    w->erase = false;
    RECT bound{0, 0, 0, 0};
    for (std::size_t i = 0; i < region.size(); ++i) {
        // The first rectangle is copied instead of joined to the zeroed one, which would stretch
        // the bounds to the origin. If everything is covered, rcPaint stays all zeros.
        bound = i == 0 ? region[i] : user::Bound(bound, region[i]);
    }
    HDC dc = region.empty() || !user::EnsureSurface(*w)
                 ? user::NothingDC()
                 : gdi::CreateSurfaceDC(w->surface, POINT{0, 0}, region.data(),
                                        static_cast<int>(region.size()));
    ps->hdc = dc;
    ps->rcPaint = bound;
    ps->fErase = FALSE;
    if (erase && dc) {
        // WM_ERASEBKGND goes out with wParam 0; the context is reachable through eraseDC, only
        // while the message is handled. A zero result sets fErase, which tells the program to draw
        // the background itself.
        w->eraseDC = dc;
        const LRESULT erased = SendMessage(window, WM_ERASEBKGND, 0, 0);
        w->eraseDC = nullptr;
        ps->fErase = erased ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* ps) {
    if (!ps)
        return;
    if (ps->hdc)
        gdi::ReleaseSurfaceDC(ps->hdc);
    // Looked up only now, as the window may have been destroyed while it painted; the context is
    // released either way.
    if (user::Window* w = user::Lookup(window))
        qtbackend::UpdateClient(*w, ps->rcPaint);
}


// Moves the pixels inside client area, `scroll` and `clip` alike, shifts the pending invalid parts
// along, and invalidates the strips uncovered.
void ScrollWindow(HWND window, SHORT dx, SHORT dy, const RECT* scroll, const RECT* clip) {
    user::Window* w = user::Lookup(window);
    if (!w || !w->paintable)
        return;
    RECT area = user::ClientRect(*w);
    if (scroll)
        area = user::Intersect(area, *scroll);
    if (clip)
        area = user::Intersect(area, *clip);
    if (user::Empty(area) || (dx == 0 && dy == 0))
        return;
    if (!w->surface) {
        // Nothing drawn yet, so nothing to move.
        user::AddInvalid(*w, area, true);
        qtbackend::Wake();
        return;
    }
    gdi::ScrollSurface(w->surface, area, dx, dy);
    // The pending invalid region moves with the pixels.
    std::vector<RECT> moved;
    try {
        for (const RECT& r : w->invalid) {
            // Only the part within the area moves, and it is cut off at the area's edge; the rest
            // stays in place. In an area 0-100 with dx -10, an invalid 5-20 becomes -5-10 and is
            // kept as 0-10.
            RECT inside = user::Intersect(r, area);
            if (!user::Empty(inside)) {
                RECT shifted{
                    static_cast<SHORT>(inside.left + dx), static_cast<SHORT>(inside.top + dy),
                    static_cast<SHORT>(inside.right + dx), static_cast<SHORT>(inside.bottom + dy)};
                shifted = user::Intersect(shifted, area);
                if (!user::Empty(shifted))
                    moved.push_back(shifted);
            }
            std::vector<RECT> outside;
            gdi::SubtractRectParts(r, area, outside);
            for (const RECT& o : outside)
                moved.push_back(o);
        }
    } catch (const std::bad_alloc&) {
        moved = w->invalid;
    }
    w->invalid.clear();
    // Shifted parts can land on ones that stayed, so the list is rebuilt through Merge.
    for (const RECT& r : moved)
        user::Merge(w->invalid, r);
    // The strip is as wide as the move, at most the whole area: in 0-100, dx 15 uncovers 0-15 and
    // dx 150 uncovers 0-100.
    if (dx > 0) {
        user::AddInvalid(
            *w,
            RECT{area.left, area.top, static_cast<SHORT>(std::min<int>(area.left + dx, area.right)),
                 area.bottom},
            true);
    } else if (dx < 0) {
        user::AddInvalid(*w,
                         RECT{static_cast<SHORT>(std::max<int>(area.right + dx, area.left)),
                              area.top, area.right, area.bottom},
                         true);
    }
    // With both dx and dy set, the two strips share a corner and Merge joins them into their
    // bounding rectangle, so a diagonal scroll invalidates the whole area.
    if (dy > 0) {
        user::AddInvalid(*w,
                         RECT{area.left, area.top, area.right,
                              static_cast<SHORT>(std::min<int>(area.top + dy, area.bottom))},
                         true);
    } else if (dy < 0) {
        user::AddInvalid(
            *w,
            RECT{area.left, static_cast<SHORT>(std::max<int>(area.bottom + dy, area.top)),
                 area.right, area.bottom},
            true);
    }
    // Pixels may have changed anywhere in the area, not just in the new strips; the wake is for
    // the strips still to be painted.
    qtbackend::UpdateClient(*w, area);
    qtbackend::Wake();
}
