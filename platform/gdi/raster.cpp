// Pixel primitives shared by the drawing calls.
#include "platform/gdi/raster.h"

#include <cstring>

namespace gdi {

namespace {

// Cuts rectangles to a context's target and fills them with a stored value or a brush colour. A
// caller first gets a target rectangle from ToTargetRect, then hands it to FillStored or
// FillBrush, which go through the clip and write each part. FillPixels does no bounds check, so
// that first cut is what keeps writes inside the buffer.
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

void FillPixels(const PixelBuffer& buf, const RECT& r, std::uint32_t value) {
    int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = buf.Row(y);
        // Wide formats take four bytes a pixel; the others take one, even the one-bit format.
        if (IsWide(buf.format)) {
            auto* p = row + static_cast<std::size_t>(r.left) * 4u;
            for (int i = 0; i < w; ++i)
                std::memcpy(p + static_cast<std::size_t>(i) * 4u, &value, 4);
        } else {
            std::memset(row + r.left, static_cast<int>(value & 0xFFu), static_cast<std::size_t>(w));
        }
    }
}

// An empty list gives false here although it means unclipped, so callers test for that first, as
// TargetPixelVisible does.
bool InClip(const DeviceContext& dc, std::int32_t x, std::int32_t y) {
    for (const RECT& c : dc.clip) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return true;
    }
    return false;
}

bool ToTargetRect(const DeviceContext& dc, std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom, RECT* out) {
    if (!dc.target)
        return false;
    std::int32_t w = dc.target->width, h = dc.target->height;
    // The origin is added in 32 bits and the sum clamped before narrowing. With width 100 and
    // origin 10, -20 to 200 becomes 0 to 100; a rectangle wholly to one side collapses to zero
    // width and is refused.
    std::int32_t l = Clamp(left + dc.origin.x, 0, w);
    std::int32_t r = Clamp(right + dc.origin.x, 0, w);
    std::int32_t t = Clamp(top + dc.origin.y, 0, h);
    std::int32_t b = Clamp(bottom + dc.origin.y, 0, h);
    if (r <= l || b <= t)
        return false;
    *out = RECT{static_cast<SHORT>(l), static_cast<SHORT>(t), static_cast<SHORT>(r),
                static_cast<SHORT>(b)};
    return true;
}

// The target must not be null; a true result from ToTargetRect ensures that.
void FillStored(const DeviceContext& dc, const RECT& target, std::uint32_t value) {
    const PixelBuffer& buf = *dc.target;
    ForEachClip(dc, target, [&](const RECT& part) { FillPixels(buf, part, value); });
}

void FillBrush(const DeviceContext& dc, const RECT& target, COLORREF colour) {
    const PixelBuffer& buf = *dc.target;
    if (buf.format != PixelFormat::Mono1) {
        FillStored(dc, target, EncodeColor(buf.format, colour));
        return;
    }
    std::uint32_t level = DitherLevel(colour);
    // Thresholds run from 0 to 63, so level 0 sets no cell and level 64 sets all, and a plain fill
    // will do. Grey 128 gives 12800 * 65 / 25501 = 32, half the cells.
    if (level == 0 || level == 64) {
        FillStored(dc, target, level ? 1u : 0u);
        return;
    }
    ForEachClip(dc, target, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            std::uint8_t* row = buf.Row(y);
            for (int x = part.left; x < part.right; ++x) {
                // The pattern follows target coordinates rather than the rectangle's corner, so
                // neighbouring fills join without a seam.
                row[x] = static_cast<std::uint8_t>(DitherBit(level, x, y));
            }
        }
    });
}

}  // namespace gdi
