// Pixel primitives shared by the drawing calls: rectangles moved into target
// coordinates, solid and brush fills through the context's clip, and the
// one-bit brush dither.
#pragma once

#include "platform/gdi/gdi_objects.h"

#include <cstdint>

namespace gdi {

// The context rectangle (left, top, right, bottom) moved by the origin and
// cut to the target; false when nothing of it is inside (or no target).
bool ToTargetRect(const DeviceContext& dc, std::int32_t left, std::int32_t top,
                  std::int32_t right, std::int32_t bottom, RECT* out);

// True when target pixel (x, y) lies inside the target and its clip.
bool TargetPixelVisible(const DeviceContext& dc, std::int32_t x, std::int32_t y);

// One pixel of a buffer as the format stores it, and back.
std::uint32_t ReadStored(const PixelBuffer& buf, int x, int y);
void WriteStored(const PixelBuffer& buf, int x, int y, std::uint32_t value);

// Fills a rectangle of target coordinates, clipped, with one stored value.
void FillStored(const DeviceContext& dc, const RECT& target, std::uint32_t value);

// Fills a rectangle of target coordinates, clipped, with a brush's colour as
// the target realises it: the nearest colour, or on a one-bit target the
// dither bit of each pixel.
void FillBrush(const DeviceContext& dc, const RECT& target, COLORREF colour);

// 0 to 64: how many of the 64 cells of the 8 x 8 pattern are white.
std::uint32_t DitherLevel(COLORREF colour);
// The bit of the pattern at target pixel (x, y) for a level.
std::uint32_t DitherBit(std::uint32_t level, int x, int y);

}  // namespace gdi
