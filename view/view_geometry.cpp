/*
 * Sizes the displayed image and works out which part of the DIB fills a rectangle to paint.
 * MapRectToSource shifts that rectangle by the scroll offset, clips it to the result of
 * DisplayRect, then turns it into image pixels through ToImage and flips it vertically. Nothing is
 * kept between calls, so the caller passes in the client size and scroll positions each time.
 */
#include "view/view_geometry.h"

#include "app/command_ids.h"
#include "image/dib.h"

namespace {

SHORT Add16(SHORT a, SHORT b) {
    return static_cast<SHORT>(static_cast<WORD>(static_cast<WORD>(a) + static_cast<WORD>(b)));
}

// Signed 32-bit product that wraps as two's complement.
LONG Mul32(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<DWORD>(a) * static_cast<DWORD>(b));
}

// Signed 32-bit division truncating toward zero; a zero divisor gives 0 and
// the one overflowing quotient wraps.
LONG Div32(LONG a, LONG b) {
    // Fit can get here with a thin image: 1000 x 1 in a 100 x 100 client has a displayed height of
    // 100 / 1000 = 0, which ToImage then divides by.
    if (b == 0) {
        return 0;
    }
    // The lowest LONG has no positive counterpart, so a / b would be undefined for it; unsigned
    // negation gives the lowest value back.
    if (b == -1) {
        return static_cast<LONG>(0u - static_cast<DWORD>(a));
    }
    return a / b;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (Empty(r)) {
        return RECT{0, 0, 0, 0};
    }
    return r;
}

RECT Offset(const RECT& r, SHORT dx, SHORT dy) {
    return RECT{Add16(r.left, dx), Add16(r.top, dy), Add16(r.right, dx), Add16(r.bottom, dy)};
}

// Undoes the display scaling for one coordinate, truncating toward zero: 5 at 200% gives 2. In
// Fit, 150 on a 300-pixel display of a 1000-pixel side gives 150 * 1000 / 300 = 500.
SHORT ToImage(WORD mode, SHORT v, LONG full, SHORT disp) {
    switch (mode) {
        case IDM_ZOOM200:
            return static_cast<SHORT>(v / 2);
        case IDM_ZOOM400:
            return static_cast<SHORT>(v / 4);
        case IDM_SHRINK50:
            return static_cast<SHORT>(static_cast<WORD>(static_cast<WORD>(v) * 2u));
        case IDM_FIT:
            return Low16(Div32(Mul32(v, full), disp));
        default:
            return v;
    }
}

}  // namespace

RECT DisplayRect(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch) {
    RECT r{0, 0, 0, 0};
    WORD w16 = static_cast<WORD>(static_cast<DWORD>(width));
    WORD h16 = static_cast<WORD>(static_cast<DWORD>(height));
    switch (mode) {
        case IDM_ZOOM200:
            r.right = static_cast<SHORT>(static_cast<WORD>(w16 << 1));
            r.bottom = static_cast<SHORT>(static_cast<WORD>(h16 << 1));
            break;
        case IDM_ZOOM400:
            r.right = static_cast<SHORT>(static_cast<WORD>(w16 << 2));
            r.bottom = static_cast<SHORT>(static_cast<WORD>(h16 << 2));
            break;
        case IDM_SHRINK50:
            r.right = Low16(width / 2);
            r.bottom = Low16(height / 2);
            break;
        case IDM_FIT: {
            // Comparing the cross products tells which side limits the scale without fractions.
            // For a 400 x 200 image in a 200 x 150 client they are 40000 and 60000, so the width
            // fills the client and the height is 40000 / 400 = 100.
            LONG p1 = Mul32(cw, height);
            LONG p2 = Mul32(ch, width);
            if (p1 <= p2) {
                // The width is the limit (a tie goes this way).
                r.right = cw;
                r.bottom = Low16(Div32(p1, width));
            } else {
                r.right = Low16(Div32(p2, height));
                r.bottom = ch;
            }
            break;
        }
        default:
            r.right = static_cast<SHORT>(w16);
            r.bottom = static_cast<SHORT>(h16);
            break;
    }
    return r;
}

RECT MapRectToSource(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch, WORD hPos, WORD vPos,
                     RECT* paint) {
    // One position is 16 pixels: a 16-bit shift by 4.
    SHORT hOff = static_cast<SHORT>(static_cast<WORD>(hPos << 4));
    SHORT vOff = static_cast<SHORT>(static_cast<WORD>(vPos << 4));
    RECT r = Offset(*paint, hOff, vOff);
    RECT d = DisplayRect(mode, width, height, cw, ch);
    *paint = Intersect(r, d);
    // r must be taken before the scroll offset is removed again, because ToImage needs display
    // coordinates. Without overlap both rectangles are empty, which the caller can test on *paint.
    r = *paint;
    *paint = Offset(*paint, static_cast<SHORT>(static_cast<WORD>(0u - static_cast<WORD>(hOff))),
                    static_cast<SHORT>(static_cast<WORD>(0u - static_cast<WORD>(vOff))));

    RECT img{ToImage(mode, r.left, width, d.right), ToImage(mode, r.top, height, d.bottom),
             ToImage(mode, r.right, width, d.right), ToImage(mode, r.bottom, height, d.bottom)};
    if (static_cast<LONG>(img.right) > width) {
        img.right = Low16(width);
    }
    if (static_cast<LONG>(img.bottom) > height) {
        img.bottom = Low16(height);
    }
    // Rows count from the bottom here, so the two edges swap: with height 100, image rows 10 to 30
    // give top 70 and bottom 90.
    WORD hl = static_cast<WORD>(static_cast<DWORD>(height));
    return RECT{img.left, static_cast<SHORT>(static_cast<WORD>(hl - static_cast<WORD>(img.bottom))),
                img.right, static_cast<SHORT>(static_cast<WORD>(hl - static_cast<WORD>(img.top)))};
}
