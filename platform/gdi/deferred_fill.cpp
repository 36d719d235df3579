// Background fills put off until something draws on or reads the pixels, so
// that a paint whose picture covers the erased area writes it only once.
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface.h"

#include <new>
#include <vector>

namespace gdi {

void SubtractRectParts(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    RECT i;
    if (!IntersectRect(&i, &a, &b)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top)
        out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

void PixelBuffer::SettleFill() const {
    // Taken off first, so that the fill's own pixel accesses find nothing
    // pending.
    std::vector<RECT> parts;
    parts.swap(pending.parts);
    DeviceContext whole;
    whole.target = const_cast<PixelBuffer*>(this);
    for (const RECT& r : parts)
        FillStored(whole, r, pending.value);
}

void CoverPendingFill(DeviceContext& dc, const RECT& target) {
    PixelBuffer* buf = dc.target;
    if (!buf || buf->pending.parts.empty())
        return;
    try {
        std::vector<RECT> rest;
        if (dc.clip.empty()) {
            for (const RECT& r : buf->pending.parts)
                SubtractRectParts(r, target, rest);
        } else {
            // Only what the context's clip lets the drawing reach is covered.
            rest = buf->pending.parts;
            for (const RECT& c : dc.clip) {
                RECT drawn;
                if (!IntersectRect(&drawn, &target, &c))
                    continue;
                std::vector<RECT> next;
                for (const RECT& r : rest)
                    SubtractRectParts(r, drawn, next);
                rest.swap(next);
            }
        }
        buf->pending.parts.swap(rest);
    } catch (const std::bad_alloc&) {
        buf->Pixels();  // nothing dropped: the whole fill is done
    }
}

}  // namespace gdi

using namespace gdi;

SHORT gdi::DeferFillRect(HDC dc, const RECT* r, HBRUSH brush) {
    ContextObject* obj = FindContextObject(dc);
    BrushObject b;
    if (!obj || !r || !ResolveBrush(brush, &b))
        return 0;
    DeviceContext& c = obj->dc;
    if (b.hollow || !c.target)
        return 1;
    // Only window surfaces put the fill off; a one-bit target takes the
    // brush's dither pattern, filled at once.
    if (obj->kind != ContextKind::Surface || c.target->format == PixelFormat::Mono1)
        return FillRect(dc, r, brush);
    RECT target;
    if (!ToTargetRect(c, r->left, r->top, r->right, r->bottom, &target))
        return 1;
    try {
        std::vector<RECT> parts;
        ForEachClip(c, target, [&](const RECT& part) { parts.push_back(part); });
        c.target->Pixels();  // an older put-off fill first
        StalePixelViews();
        c.target->pending.parts.swap(parts);
        c.target->pending.value = EncodeColor(c.target->format, b.colour);
    } catch (const std::bad_alloc&) {
        return FillRect(dc, r, brush);
    }
    return 1;
}
