// Pixels and rectangles: GetPixel, SetPixel, Rectangle.
#include "platform/gdi/raster.h"

#include <cstring>
#include <utility>

using namespace gdi;

namespace {

// GetPixel in general: any context, clip and format.
[[gnu::noinline]] COLORREF GetPixelGeneral(HDC dc, SHORT x, SHORT y) {
    ContextObject* c = FindContextObject(dc);
    if (!c)
        return CLR_INVALID;
    COLORREF colour = CLR_INVALID;
    // Both terms are widened to 32 bits before the addition, so x = 32767 with an origin of 10
    // gives 32777 instead of wrapping.
    const std::int32_t tx = std::int32_t{x} + c->dc.origin.x;
    const std::int32_t ty = std::int32_t{y} + c->dc.origin.y;
    if (TargetPixelVisible(c->dc, tx, ty)) {
        const PixelBuffer& buf = *c->dc.target;
        colour = DecodeColor(buf.format, ReadStored(buf, tx, ty));
    }
    // Remade even when the pixel lay outside, so that the next GetPixel can take its short path. A
    // context that does not qualify is left with key 0 and comes back here on its next call.
    RefreshPixelView(*c);
    return colour;
}

}  // namespace

COLORREF GetPixel(HDC dc, SHORT x, SHORT y) {
    // A context whose view reaches its target's 0xFFRRGGBB words, the
    // per-pixel loops' case: the COLORREF is the word's bytes reversed.
    auto& contexts = ContextTable();
    const std::uintptr_t value = HandleValue(dc);
    if (!contexts.LiveNear(value)) [[unlikely]]
        return GetPixelGeneral(dc, x, y);
    const PixelView& view = contexts.NearObject(value).view;
    // Wide keys are odd and mono keys even, so a view of one-bit storage fails here just as a
    // stale or absent one does.
    if (view.key != WidePixelViewKey()) [[unlikely]]
        return GetPixelGeneral(dc, x, y);
    // Read unsigned, a negative coordinate is past the 32767 a view allows.
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    if (ux >= view.width || uy >= view.height)
        return CLR_INVALID;
    std::uint32_t stored;
    std::memcpy(&stored, view.pixels + std::size_t{uy} * view.stride + std::size_t{ux} * 4u, 4);
    // A stored 0xFF112233 swaps to 0x332211FF, and the shift drops the top byte's value, leaving
    // 0x332211.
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
    // Decoding what was stored returns the colour as the format kept it, which can differ from the
    // one asked for.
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
    // An empty rectangle, or a context without a target, counts as success with nothing drawn.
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
    // Right and bottom are exclusive. From (2, 2) to (6, 5) the outline takes columns 2 and 5 and
    // rows 2 and 4, which leaves columns 3 and 4 of row 3 to the brush.
    if (!brush.hollow && ToTargetRect(*c, l + 1, t + 1, r - 1, b - 1, &part)) {
        FillBrush(*c, part, brush.colour);
    }
    std::uint32_t ink = EncodeColor(c->target->format, pen.colour);
    if (ToTargetRect(*c, l, t, r, t + 1, &part))
        FillStored(*c, part, ink);
    if (ToTargetRect(*c, l, b - 1, r, b, &part))
        FillStored(*c, part, ink);
    // The sides skip the first and last row, whose corner pixels the two fills above have covered.
    if (ToTargetRect(*c, l, t + 1, l + 1, b - 1, &part))
        FillStored(*c, part, ink);
    if (ToTargetRect(*c, r - 1, t + 1, r, b - 1, &part))
        FillStored(*c, part, ink);
    return TRUE;
}
