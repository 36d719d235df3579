// Pixels and rectangles: GetPixel, SetPixel, Rectangle.
#include "platform/gdi/raster.h"

#include <cstring>
#include <utility>

using namespace gdi;

namespace {

// GetPixel in general: any context, clip and format.
[[gnu::noinline]] COLORREF GetPixelGeneral(HDC dc, SHORT x, SHORT y) {
    DeviceContext* c = FindDC(dc);
    if (!c)
        return CLR_INVALID;
    std::int32_t tx = std::int32_t{x} + c->origin.x;
    std::int32_t ty = std::int32_t{y} + c->origin.y;
    if (!TargetPixelVisible(*c, tx, ty))
        return CLR_INVALID;
    const PixelBuffer& buf = *c->target;
    return DecodeColor(buf.format, ReadStored(buf, tx, ty));
}

}  // namespace

COLORREF GetPixel(HDC dc, SHORT x, SHORT y) {
    // A memory context on an unclipped bitmap of 0xFFRRGGBB words, the
    // per-pixel loops' case: the COLORREF is the word's bytes reversed.
    auto& contexts = ContextTable();
    if (!contexts.LiveNear(HandleValue(dc))) [[unlikely]]
        return GetPixelGeneral(dc, x, y);
    const DeviceContext& c = contexts.NearObject(HandleValue(dc)).dc;
    if (!c.clip.empty() || !c.target || !IsWide(c.target->format) ||
        !c.target->pending.parts.empty()) [[unlikely]] {
        return GetPixelGeneral(dc, x, y);
    }
    const PixelBuffer& buf = *c.target;
    const std::int32_t tx = std::int32_t{x} + c.origin.x;
    const std::int32_t ty = std::int32_t{y} + c.origin.y;
    if (static_cast<std::uint32_t>(tx) >= static_cast<std::uint32_t>(buf.width) ||
        static_cast<std::uint32_t>(ty) >= static_cast<std::uint32_t>(buf.height)) {
        return CLR_INVALID;
    }
    std::uint32_t stored;
    std::memcpy(&stored, buf.Row(ty) + static_cast<std::size_t>(tx) * 4u, 4);
    return __builtin_bswap32(stored) >> 8;
}

COLORREF SetPixel(HDC dc, SHORT x, SHORT y, COLORREF colour) {
    DeviceContext* c = FindDC(dc);
    if (!c)
        return CLR_INVALID;
    std::int32_t tx = std::int32_t{x} + c->origin.x;
    std::int32_t ty = std::int32_t{y} + c->origin.y;
    if (!TargetPixelVisible(*c, tx, ty))
        return CLR_INVALID;
    const PixelBuffer& buf = *c->target;
    std::uint32_t stored = EncodeColor(buf.format, colour & 0xFFFFFFu);
    WriteStored(buf, tx, ty, stored);
    return DecodeColor(buf.format, stored);
}

BOOL Rectangle(HDC dc, SHORT left, SHORT top, SHORT right, SHORT bottom) {
    DeviceContext* c = FindDC(dc);
    if (!c)
        return FALSE;
    std::int32_t l = left, t = top, r = right, b = bottom;
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    if (!c->target || r == l || b == t)
        return TRUE;
    PenObject pen = SelectedPen(*c);
    BrushObject brush = SelectedBrush(*c);
    RECT part;
    if (pen.null) {
        // Without an outline the brush covers the whole rectangle.
        if (!brush.hollow && ToTargetRect(*c, l, t, r, b, &part))
            FillBrush(*c, part, brush.colour);
        return TRUE;
    }
    if (!brush.hollow && ToTargetRect(*c, l + 1, t + 1, r - 1, b - 1, &part)) {
        FillBrush(*c, part, brush.colour);
    }
    std::uint32_t ink = EncodeColor(c->target->format, pen.colour);
    if (ToTargetRect(*c, l, t, r, t + 1, &part))
        FillStored(*c, part, ink);
    if (ToTargetRect(*c, l, b - 1, r, b, &part))
        FillStored(*c, part, ink);
    if (ToTargetRect(*c, l, t + 1, l + 1, b - 1, &part))
        FillStored(*c, part, ink);
    if (ToTargetRect(*c, r - 1, t + 1, r, b - 1, &part))
        FillStored(*c, part, ink);
    return TRUE;
}
