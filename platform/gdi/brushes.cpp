// Solid brushes and FillRect.
#include "platform/gdi/raster.h"

#include <cstring>

using namespace gdi;

namespace {

SolidBrushObject SolidBrush(COLORREF colour) {
    return SolidBrushObject{colour & 0xFFFFFFu, DitherWeight(colour)};
}

// CreateSolidBrush when the slot the last brush took is still in use.
[[gnu::noinline]] HBRUSH CreateSolidBrushElsewhere(COLORREF colour) {
    const auto [value, b] = BrushTable().AllocateUnset();
    if (!value)
        return nullptr;
    *b = SolidBrush(colour);
    return reinterpret_cast<HBRUSH>(value);
}

// FillRect in general: any brush, context and rectangle.
[[gnu::noinline]] SHORT FillRectGeneral(HDC dc, const RECT* r, HBRUSH brush) {
    ContextObject* c = FindContextObject(dc);
    BrushObject b;
    if (!c || !r || !ResolveBrush(brush, &b))
        return 0;
    if (!b.hollow && c->dc.target) {
        RECT target;
        if (ToTargetRect(c->dc, r->left, r->top, r->right, r->bottom, &target))
            FillBrush(c->dc, target, b.colour);
    }
    RefreshPixelView(*c);
    return 1;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour) {
    // The per-pixel loops make a brush and delete it at once: the next one
    // takes the same slot.
    const auto [value, b] = BrushTable().AllocateAtCursor();
    if (!b) [[unlikely]]
        return CreateSolidBrushElsewhere(colour);
    *b = SolidBrush(colour);
    return reinterpret_cast<HBRUSH>(value);
}

SHORT FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    // One pixel of a one-bit target the context's view reaches, with a
    // solid brush, the per-pixel loops' case: both objects read in place,
    // the dither bit stored, nothing called.
    auto& contexts = ContextTable();
    auto& brushes = BrushTable();
    const std::uintptr_t dcValue = HandleValue(dc);
    const std::uintptr_t brushValue = HandleValue(brush);
    if (!contexts.LiveNear(dcValue) || !brushes.LiveNear(brushValue) || !r) [[unlikely]]
        return FillRectGeneral(dc, r, brush);
    const PixelView& view = contexts.NearObject(dcValue).view;
    // The corners as pairs of 16-bit lanes: (left, top) and (right, bottom).
    // One pixel is the far corner one on in both lanes. A lane's carry can
    // pass only when left or top is -1, and then the pixel lies outside,
    // where the general path draws nothing either.
    std::uint32_t corner, far;
    std::memcpy(&corner, &r->left, 4);
    std::memcpy(&far, &r->right, 4);
    if (view.key != MonoPixelViewKey() || far != corner + 0x00010001u) [[unlikely]]
        return FillRectGeneral(dc, r, brush);
    // Read unsigned, a negative coordinate is past the 32767 a view allows.
    const std::uint32_t x = corner & 0xFFFFu;
    const std::uint32_t y = corner >> 16;
    if (x < view.width && y < view.height) {
        const SolidBrushObject& solid = brushes.NearObject(brushValue);
        view.pixels[std::size_t{y} * view.stride + x] =
            static_cast<std::uint8_t>(DitherBitOfWeight(solid.weight, x, y));
    }
    return 1;
}
