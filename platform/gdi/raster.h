// Pixel primitives shared by the drawing calls: rectangles moved into target
// coordinates, solid and brush fills through the context's clip, and the
// one-bit brush dither.
#pragma once

#include "platform/gdi/gdi_objects.h"

#include <cstdint>
#include <cstring>

namespace gdi {

// The context rectangle (left, top, right, bottom) moved by the origin and
// cut to the target; false when nothing of it is inside (or no target).
bool ToTargetRect(const DeviceContext& dc, std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom, RECT* out);

// True when target pixel (x, y) lies in one of the context's clip rectangles.
bool InClip(const DeviceContext& dc, std::int32_t x, std::int32_t y);

// True when target pixel (x, y) lies inside the target and its clip.
inline bool TargetPixelVisible(const DeviceContext& dc, std::int32_t x, std::int32_t y) {
    const PixelBuffer* t = dc.target;
    if (!t || static_cast<std::uint32_t>(x) >= static_cast<std::uint32_t>(t->width) ||
        static_cast<std::uint32_t>(y) >= static_cast<std::uint32_t>(t->height)) {
        return false;
    }
    return dc.clip.empty() || InClip(dc, x, y);
}

// One pixel of a buffer as the format stores it, and back.
inline std::uint32_t ReadStored(const PixelBuffer& buf, int x, int y) {
    const std::uint8_t* row = buf.Row(y);
    if (IsWide(buf.format)) {
        std::uint32_t v;
        std::memcpy(&v, row + static_cast<std::size_t>(x) * 4u, 4);
        return v;
    }
    return row[x];
}

inline void WriteStored(const PixelBuffer& buf, int x, int y, std::uint32_t value) {
    std::uint8_t* row = buf.Row(y);
    if (IsWide(buf.format)) {
        std::memcpy(row + static_cast<std::size_t>(x) * 4u, &value, 4);
    } else {
        row[x] = static_cast<std::uint8_t>(value);
    }
}

// Sets every pixel of `r`, which lies inside the buffer, to a stored value.
void FillPixels(const PixelBuffer& buf, const RECT& r, std::uint32_t value);

// Fills a rectangle of target coordinates, clipped, with one stored value.
void FillStored(const DeviceContext& dc, const RECT& target, std::uint32_t value);

// Fills a rectangle of target coordinates, clipped, with a brush's colour as
// the target realises it: the nearest colour, or on a one-bit target the
// dither bit of each pixel.
void FillBrush(const DeviceContext& dc, const RECT& target, COLORREF colour);

// The classic 8 x 8 ordered (Bayer) thresholds.
inline constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// Brightness 0 to 25500 (weights 30/59/11) times 65: the level below is
// this divided by 25501. Each channel's share comes from a table, which
// costs a brush less than three multiplications.
struct ChannelWeights {
    std::uint32_t of[3][256];
};
inline constexpr ChannelWeights kChannelWeight = [] {
    ChannelWeights w{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        w.of[0][v] = v * (30u * 65u);
        w.of[1][v] = v * (59u * 65u);
        w.of[2][v] = v * (11u * 65u);
    }
    return w;
}();
inline std::uint32_t DitherWeight(COLORREF colour) {
    const std::uint32_t c = colour;
    const std::uint32_t blue = (c >> 16) & 0xFFu;
    const std::uint32_t green = (c >> 8) & 0xFFu;
    return kChannelWeight.of[0][c & 0xFFu] + kChannelWeight.of[1][green] +
           kChannelWeight.of[2][blue];
}

// 0 to 64: how many of the 64 cells of the 8 x 8 pattern are white.
// Brightness spread over 65 levels, so that only pure black gives level 0
// and only (near) white gives all 64.
inline std::uint32_t DitherLevel(COLORREF colour) {
    return DitherWeight(colour) / 25501u;
}

// The bit of the pattern at target pixel (x, y) for a level.
inline std::uint32_t DitherBit(std::uint32_t level, int x, int y) {
    return kBayer[static_cast<unsigned>(y) & 7u][static_cast<unsigned>(x) & 7u] < level ? 1u : 0u;
}

// The same bit from the weight, with no division: a cell of threshold t is
// white when the level exceeds t, that is when the weight reaches
// (t + 1) * 25501.
struct DitherCellWeights {
    std::uint32_t at[8][8];
};
inline constexpr DitherCellWeights kDitherCellWeight = [] {
    DitherCellWeights w{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            w.at[y][x] = (kBayer[y][x] + 1u) * 25501u;
    }
    return w;
}();
inline std::uint32_t DitherBitOfWeight(std::uint32_t weight, unsigned x, unsigned y) {
    return weight >= kDitherCellWeight.at[y & 7u][x & 7u] ? 1u : 0u;
}

}  // namespace gdi
