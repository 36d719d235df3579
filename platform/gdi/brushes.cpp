// Solid brushes and FillRect.
#include "platform/gdi/raster.h"

using namespace gdi;

HBRUSH CreateSolidBrush(COLORREF colour) {
    BrushObject* b = nullptr;
    std::uintptr_t value = BrushTable().Allocate(&b);
    if (!value)
        return nullptr;
    b->colour = colour & 0xFFFFFFu;
    b->hollow = false;
    return reinterpret_cast<HBRUSH>(value);
}

SHORT FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    DeviceContext* c = FindDC(dc);
    BrushObject b;
    if (!c || !r || !ResolveBrush(brush, &b))
        return 0;
    if (b.hollow || !c->target)
        return 1;
    // One pixel, the per-pixel loops' case: no clip walk, no fill loop.
    if (std::int32_t{r->right} - r->left == 1 && std::int32_t{r->bottom} - r->top == 1) {
        std::int32_t x = std::int32_t{r->left} + c->origin.x;
        std::int32_t y = std::int32_t{r->top} + c->origin.y;
        if (!TargetPixelVisible(*c, x, y))
            return 1;
        const PixelBuffer& buf = *c->target;
        std::uint32_t value = buf.format == PixelFormat::Mono1
                                  ? DitherBit(DitherLevel(b.colour), x, y)
                                  : EncodeColor(buf.format, b.colour);
        WriteStored(buf, x, y, value);
        return 1;
    }
    RECT target;
    if (ToTargetRect(*c, r->left, r->top, r->right, r->bottom, &target)) {
        FillBrush(*c, target, b.colour);
    }
    return 1;
}
