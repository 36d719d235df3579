// Pixel primitives shared by the drawing calls.
#include "platform/gdi/raster.h"

#include <cstring>

namespace gdi {

namespace {

// The classic 8 x 8 ordered (Bayer) thresholds.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void FillPart(const PixelBuffer& buf, const RECT& r, std::uint32_t value) {
    int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = buf.Row(y);
        if (IsWide(buf.format)) {
            auto* p = row + static_cast<std::size_t>(r.left) * 4u;
            for (int i = 0; i < w; ++i) std::memcpy(p + static_cast<std::size_t>(i) * 4u, &value, 4);
        } else {
            std::memset(row + r.left, static_cast<int>(value & 0xFFu), static_cast<std::size_t>(w));
        }
    }
}

}  // namespace

bool ToTargetRect(const DeviceContext& dc, std::int32_t left, std::int32_t top,
                  std::int32_t right, std::int32_t bottom, RECT* out) {
    if (!dc.target) return false;
    std::int32_t w = dc.target->width, h = dc.target->height;
    std::int32_t l = Clamp(left + dc.origin.x, 0, w);
    std::int32_t r = Clamp(right + dc.origin.x, 0, w);
    std::int32_t t = Clamp(top + dc.origin.y, 0, h);
    std::int32_t b = Clamp(bottom + dc.origin.y, 0, h);
    if (r <= l || b <= t) return false;
    *out = RECT{static_cast<SHORT>(l), static_cast<SHORT>(t), static_cast<SHORT>(r),
                static_cast<SHORT>(b)};
    return true;
}

bool TargetPixelVisible(const DeviceContext& dc, std::int32_t x, std::int32_t y) {
    if (!dc.target || x < 0 || y < 0 || x >= dc.target->width || y >= dc.target->height) {
        return false;
    }
    if (dc.clip.empty()) return true;
    for (const RECT& c : dc.clip) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    }
    return false;
}

std::uint32_t ReadStored(const PixelBuffer& buf, int x, int y) {
    const std::uint8_t* row = buf.Row(y);
    if (IsWide(buf.format)) {
        std::uint32_t v;
        std::memcpy(&v, row + static_cast<std::size_t>(x) * 4u, 4);
        return v;
    }
    return row[x];
}

void WriteStored(const PixelBuffer& buf, int x, int y, std::uint32_t value) {
    std::uint8_t* row = buf.Row(y);
    if (IsWide(buf.format)) {
        std::memcpy(row + static_cast<std::size_t>(x) * 4u, &value, 4);
    } else {
        row[x] = static_cast<std::uint8_t>(value);
    }
}

void FillStored(const DeviceContext& dc, const RECT& target, std::uint32_t value) {
    const PixelBuffer& buf = *dc.target;
    ForEachClip(dc, target, [&](const RECT& part) { FillPart(buf, part, value); });
}

std::uint32_t DitherLevel(COLORREF colour) {
    // Brightness 0 to 25500 (weights 30/59/11) spread over 65 levels, so that
    // only pure black gives level 0 and only near-white gives all 64.
    std::uint32_t lum = GetRValue(colour) * 30u + GetGValue(colour) * 59u +
                        GetBValue(colour) * 11u;
    return lum * 65u / 25501u;
}

std::uint32_t DitherBit(std::uint32_t level, int x, int y) {
    return kBayer[static_cast<unsigned>(y) & 7u][static_cast<unsigned>(x) & 7u] < level ? 1u : 0u;
}

void FillBrush(const DeviceContext& dc, const RECT& target, COLORREF colour) {
    const PixelBuffer& buf = *dc.target;
    if (buf.format != PixelFormat::Mono1) {
        FillStored(dc, target, EncodeColor(buf.format, colour));
        return;
    }
    std::uint32_t level = DitherLevel(colour);
    if (level == 0 || level == 64) {
        FillStored(dc, target, level ? 1u : 0u);
        return;
    }
    ForEachClip(dc, target, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            std::uint8_t* row = buf.Row(y);
            for (int x = part.left; x < part.right; ++x) {
                row[x] = static_cast<std::uint8_t>(DitherBit(level, x, y));
            }
        }
    });
}

}  // namespace gdi
