// Pens: solid or null; every pen draws one pixel wide.
#include "platform/gdi/gdi_objects.h"

using namespace gdi;

HPEN CreatePen(SHORT style, SHORT width, COLORREF colour) {
    constexpr SHORT kSolid = 0;
    constexpr SHORT kNull = 5;
    (void)width;  // wider pens are drawn one pixel wide
    if (style != kSolid && style != kNull)
        return nullptr;
    const auto [value, p] = PenTable().Allocate();
    if (!value)
        return nullptr;
    p->colour = colour & 0xFFFFFFu;
    p->null = style == kNull;
    return reinterpret_cast<HPEN>(value);
}
