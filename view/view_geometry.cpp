/*
 * Works out how large the image appears in a view mode and which image pixels lie behind a client
 * rectangle. MapRectToSource moves the rectangle by the scroll offset, clips it to DisplayRect and
 * scales the edges back through ToImage. The modes in those two switches must stay paired, since
 * one undoes the scaling of the other.
 */
#include "view/view_geometry.h"

#include "app/command_ids.h"
#include "framework/wrap16.h"

namespace {

// Signed 32-bit product that wraps as two's complement.
LONG Mul32(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<DWORD>(a) * static_cast<DWORD>(b));
}

// Signed 32-bit division truncating toward zero; a zero divisor gives 0 and
// the one overflowing quotient wraps.
LONG Div32(LONG a, LONG b) {
    // Fit can reach this: a 1000 x 1 image in a 100 x 100 client gets height 100 / 1000 = 0, which
    // ToImage then divides by.
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        // Negating as unsigned avoids dividing -2147483648 by -1, which is undefined in C++.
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

// `full` and `disp` are the image and displayed extents along the same axis as `v`; only Fit uses
// them.
SHORT ToImage(WORD mode, SHORT v, LONG full, SHORT disp) {
    switch (mode) {
        case IDM_ZOOM200:
            return static_cast<SHORT>(v / 2);
        case IDM_ZOOM400:
            return static_cast<SHORT>(v / 4);
        case IDM_SHRINK50:
            return Mul16(v, 2);
        case IDM_FIT:
            return Low16(Div32(Mul32(v, full), disp));
        default:
            return v;
    }
}

}  // namespace

RECT DisplayRect(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch) {
    RECT r{0, 0, 0, 0};
    const WORD w16 = LowU16(width);
    const WORD h16 = LowU16(height);
    switch (mode) {
        case IDM_ZOOM200:
            r.right = Shl16(w16, 1);
            r.bottom = Shl16(h16, 1);
            break;
        case IDM_ZOOM400:
            r.right = Shl16(w16, 2);
            r.bottom = Shl16(h16, 2);
            break;
        case IDM_SHRINK50:
            r.right = Low16(width / 2);
            r.bottom = Low16(height / 2);
            break;
        case IDM_FIT: {
            LONG p1 = Mul32(cw, height);
            LONG p2 = Mul32(ch, width);
            // Compares cw / width with ch / height by cross-multiplying, so no fraction is lost.
            // For 200 x 100 in 100 x 100, 10000 <= 20000 gives 100 x 50.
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
            r.right = Low16(width);
            r.bottom = Low16(height);
            break;
    }
    return r;
}

RECT MapRectToSource(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch, WORD hPos, WORD vPos,
                     RECT* paint) {
    // One position is 16 pixels: a 16-bit shift by 4.
    SHORT hOff = Shl16(hPos, 4);
    SHORT vOff = Shl16(vPos, 4);
    RECT r = Offset(*paint, hOff, vOff);
    RECT d = DisplayRect(mode, width, height, cw, ch);
    *paint = Intersect(r, d);
    // Keeps the clipped rectangle in displayed coordinates for ToImage, before `paint` returns to
    // client coordinates.
    r = *paint;
    *paint = Offset(*paint, Neg16(hOff), Neg16(vOff));

    RECT img{ToImage(mode, r.left, width, d.right), ToImage(mode, r.top, height, d.bottom),
             ToImage(mode, r.right, width, d.right), ToImage(mode, r.bottom, height, d.bottom)};
    if (static_cast<LONG>(img.right) > width) {
        img.right = Low16(width);
    }
    if (static_cast<LONG>(img.bottom) > height) {
        img.bottom = Low16(height);
    }
    const SHORT hl = Low16(height);
    // Counting from the bottom swaps the edges: with height 48, rows 10 to 20 become 28 to 38.
    return RECT{img.left, Sub16(hl, img.bottom), img.right, Sub16(hl, img.top)};
}
