// BitBlt with SRCCOPY between any two contexts.
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace {

// Copies a block of pixels between the targets of two contexts, converting where their formats
// differ. BitBlt reduces both positions to one offset, trims the destination to the part that has
// source pixels, and lets ToTargetRect and ForEachClip give the parts to draw. CopyRow then moves
// one row at a time: with memmove for equal formats, so a row may overlap itself, or pixel by
// pixel through a COLORREF.
void CopyRow(const PixelBuffer& src, int sx, int sy, const PixelBuffer& dst, int dx, int dy,
             int count) {
    if (src.format == dst.format) {
        std::size_t bytes = static_cast<std::size_t>(StorageBytes(src.format));
        std::memmove(dst.Row(dy) + static_cast<std::size_t>(dx) * bytes,
                     src.Row(sy) + static_cast<std::size_t>(sx) * bytes,
                     static_cast<std::size_t>(count) * bytes);
        return;
    }
    for (int i = 0; i < count; ++i) {
        COLORREF c = DecodeColor(src.format, ReadStored(src, sx + i, sy));
        WriteStored(dst, dx + i, dy, EncodeColor(dst.format, c));
    }
}

}  // namespace

BOOL BitBlt(HDC dst, SHORT x, SHORT y, SHORT w, SHORT h, HDC src, SHORT xSrc, SHORT ySrc,
            DWORD rop) {
    DeviceContext* d = LookupDC(dst);
    DeviceContext* s = LookupDC(src);
    if (!d || !s || rop != SRCCOPY)
        return FALSE;
    // Nothing to draw is a success; bad handles and other raster operations have already failed
    // above.
    if (!d->target || !s->target || w <= 0 || h <= 0)
        return TRUE;
    // Source target pixel = destination target pixel + (offX, offY).
    std::int32_t offX = (std::int32_t{xSrc} + s->origin.x) - (std::int32_t{x} + d->origin.x);
    std::int32_t offY = (std::int32_t{ySrc} + s->origin.y) - (std::int32_t{y} + d->origin.y);
    // Only the part whose source lies inside the source target is copied.
    std::int32_t l = x, t = y, r = std::int32_t{x} + w, b = std::int32_t{y} + h;
    std::int32_t dOx = d->origin.x, dOy = d->origin.y;
    // These bounds are in the destination's logical coordinates. With zero origins, x = 10 and
    // xSrc = -3, offX is -13 and the left edge moves to 13, skipping the three columns that have
    // no source.
    l = std::max(l, -offX - dOx);
    t = std::max(t, -offY - dOy);
    r = std::min(r, s->target->width - offX - dOx);
    b = std::min(b, s->target->height - offY - dOy);
    RECT area;
    if (r <= l || b <= t || !ToTargetRect(*d, l, t, r, b, &area))
        return TRUE;
    const PixelBuffer& sb = *s->target;
    const PixelBuffer& db = *d->target;
    bool sameBuffer = &sb == &db;
    ForEachClip(*d, area, [&](const RECT& part) {
        int count = part.right - part.left;
        // Within one buffer, rows go bottom-up when the copy moves down.
        if (sameBuffer && offY < 0) {
            // Copying rows 0-2 onto 1-3 gives offY = -1. Going top-down, row 1 would be
            // overwritten before row 2 is copied from it.
            for (int ty = part.bottom - 1; ty >= part.top; --ty) {
                CopyRow(sb, part.left + offX, ty + offY, db, part.left, ty, count);
            }
        } else {
            for (int ty = part.top; ty < part.bottom; ++ty) {
                CopyRow(sb, part.left + offX, ty + offY, db, part.left, ty, count);
            }
        }
    });
    return TRUE;
}
