// Pixel surfaces for the window system: each window's backing store is a
// surface in the display format, drawn on through ordinary device contexts.
// Used by platform/user; the program never sees it.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

struct Surface;

// A surface of width x height pixels in the current display format, filled
// with white; null when the memory cannot be had or a size is not positive.
Surface* CreateSurface(int width, int height);
// Changes the size, keeping the pixels of the area both sizes share; new
// pixels are white. False (and the surface unchanged) on failure.
bool ResizeSurface(Surface* surface, int width, int height);
void DestroySurface(Surface* surface);
int SurfaceWidth(const Surface* surface);
int SurfaceHeight(const Surface* surface);

// A device context drawing into the surface: context coordinate (0, 0) is
// surface pixel `origin`, and every drawing call is clipped to the union of
// `clipCount` rectangles given in context coordinates (no rectangles: the
// whole surface). Released with DeleteDC or ReleaseSurfaceDC.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT* clip, int clipCount);
void ReleaseSurfaceDC(HDC dc);

// The parts of `a` that lie outside `b` (up to four rectangles), appended to
// `out`; may throw std::bad_alloc from the vector.
void SubtractRectParts(const RECT& a, const RECT& b, std::vector<RECT>& out);

// FillRect, except that the fill may be left undone where the next drawing
// on the same pixels is a StretchDIBits that overwrites them whole; any
// other drawing or read-back does the fill first. For erasing a background
// that a picture is about to cover.
SHORT DeferFillRect(HDC dc, const RECT* r, HBRUSH brush);

// Moves the pixels of `area` (surface coordinates) by (dx, dy), clipped to
// `area`; the uncovered pixels keep their old values.
void ScrollSurface(Surface* surface, const RECT& area, int dx, int dy);

// Converts a rectangle of the surface (clipped to it) to 0xFFRRGGBB pixels,
// row by row, `outStride` pixels apart. out[0] stands for pixel (area.left,
// area.top); places for pixels outside the surface are left untouched.
void SurfaceToArgb(const Surface* surface, const RECT& area, std::uint32_t* out,
                   std::ptrdiff_t outStride);

// The surface's own pixels when it keeps them as 0xFFRRGGBB (the 16, 24 and
// 32-bit display formats), `stride` bytes apart; null for palette formats.
const std::uint32_t* SurfaceArgbPixels(const Surface* surface, std::ptrdiff_t* stride);

// GetDC and ReleaseDC for a real window are answered by the window system;
// GetDC(NULL) gives the screen context without it.
using WindowDCGetter = HDC (*)(HWND);
using WindowDCReleaser = SHORT (*)(HWND, HDC);
void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release);

}  // namespace gdi
