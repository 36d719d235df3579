// Rectangle helpers. Coordinates are 16-bit: sums are formed in 32 bits and
// the low 16 bits are kept, so a result past the range wraps as the classic
// interface does.
#include "platform/win16.h"

namespace {

// Moves, grows, combines and tests rectangles with 16-bit edges. Left and top lie inside a
// rectangle, right and bottom just outside, so one whose right is not beyond its left, or bottom
// not beyond its top, is empty. Intersection, union and IsRectEmpty share that test. Moved edges
// go through Wrap16, where 32767 + 1 becomes -32768.
SHORT Wrap16(std::int32_t v) {
    return static_cast<SHORT>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu));
}

SHORT Max16(SHORT a, SHORT b) {
    return a > b ? a : b;
}
SHORT Min16(SHORT a, SHORT b) {
    return a < b ? a : b;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

void SetRectEmpty(RECT* r) {
    if (r)
        *r = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dst, const RECT* src) {
    if (dst && src)
        *dst = *src;
}

// Each edge wraps separately, so a move across the limit can carry right past it and not left,
// which leaves an empty rectangle.
void OffsetRect(RECT* r, SHORT dx, SHORT dy) {
    if (!r)
        return;
    r->left = Wrap16(std::int32_t{r->left} + dx);
    r->right = Wrap16(std::int32_t{r->right} + dx);
    r->top = Wrap16(std::int32_t{r->top} + dy);
    r->bottom = Wrap16(std::int32_t{r->bottom} + dy);
}

// Negative amounts shrink, and the edges may cross: 0 to 10 inflated by -6 becomes 6 to 4, which
// counts as empty.
void InflateRect(RECT* r, SHORT dx, SHORT dy) {
    if (!r)
        return;
    r->left = Wrap16(std::int32_t{r->left} - dx);
    r->right = Wrap16(std::int32_t{r->right} + dx);
    r->top = Wrap16(std::int32_t{r->top} - dy);
    r->bottom = Wrap16(std::int32_t{r->bottom} + dy);
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local first, so `dst` may be the same rectangle as `a` or `b`. Rectangles that
    // only touch, such as 0 to 10 and 10 to 20, give 10 to 10 and so do not intersect.
    RECT r{Max16(a->left, b->left), Max16(a->top, b->top), Min16(a->right, b->right),
           Min16(a->bottom, b->bottom)};
    if (Empty(r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b)
        return FALSE;
    // An empty rectangle must not stretch the union: an all-zero one joined with (5, 5, 9, 9)
    // gives (5, 5, 9, 9), not a box from the origin.
    bool emptyA = Empty(*a);
    bool emptyB = Empty(*b);
    if (emptyA && emptyB) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (emptyA) {
        *dst = *b;
        return TRUE;
    }
    if (emptyB) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{Min16(a->left, b->left), Min16(a->top, b->top), Max16(a->right, b->right),
                Max16(a->bottom, b->bottom)};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* r) {
    return (!r || Empty(*r)) ? TRUE : FALSE;
}

// Compares edges only, so two empty rectangles with different coordinates are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b)
        return FALSE;
    return (a->left == b->left && a->top == b->top && a->right == b->right &&
            a->bottom == b->bottom)
               ? TRUE
               : FALSE;
}

BOOL PtInRect(const RECT* r, POINT p) {
    if (!r)
        return FALSE;
    return (p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom) ? TRUE : FALSE;
}
