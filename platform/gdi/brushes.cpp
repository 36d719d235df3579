// Solid brushes and FillRect.
#include "platform/gdi/raster.h"

using namespace gdi;

HBRUSH CreateSolidBrush(COLORREF colour) {
    const auto [value, b] = BrushTable().Allocate();
    if (!value)
        return nullptr;
    b->colour = colour & 0xFFFFFFu;
    b->hollow = false;
    return reinterpret_cast<HBRUSH>(value);
}

namespace {

// FillRect in general: any brush, context and rectangle.
[[gnu::noinline]] SHORT FillRectGeneral(HDC dc, const RECT* r, HBRUSH brush) {
    DeviceContext* c = FindDC(dc);
    BrushObject b;
    if (!c || !r || !ResolveBrush(brush, &b))
        return 0;
    if (b.hollow || !c->target)
        return 1;
    RECT target;
    if (ToTargetRect(*c, r->left, r->top, r->right, r->bottom, &target))
        FillBrush(*c, target, b.colour);
    return 1;
}

}  // namespace

SHORT FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    // One pixel of an unclipped one-bit target with a solid brush, the
    // per-pixel loops' case: both objects read in place, the dither bit
    // stored, nothing called.
    auto& contexts = ContextTable();
    auto& brushes = BrushTable();
    if (!contexts.LiveNear(HandleValue(dc)) || !brushes.LiveNear(HandleValue(brush)) || !r)
        [[unlikely]] {
        return FillRectGeneral(dc, r, brush);
    }
    const DeviceContext& c = contexts.NearObject(HandleValue(dc)).dc;
    const BrushObject& solid = brushes.NearObject(HandleValue(brush));
    if (std::int32_t{r->right} - r->left != 1 || std::int32_t{r->bottom} - r->top != 1 ||
        !c.clip.empty() || !c.target || c.target->format != PixelFormat::Mono1 ||
        !c.target->pending.parts.empty()) [[unlikely]] {
        return FillRectGeneral(dc, r, brush);
    }
    const PixelBuffer& buf = *c.target;
    const std::int32_t x = std::int32_t{r->left} + c.origin.x;
    const std::int32_t y = std::int32_t{r->top} + c.origin.y;
    if (static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(buf.width) &&
        static_cast<std::uint32_t>(y) < static_cast<std::uint32_t>(buf.height)) {
        buf.Row(y)[x] = static_cast<std::uint8_t>(DitherBit(DitherLevel(solid.colour), x, y));
    }
    return 1;
}
