// Inside the graphics library: pixel buffers of device bitmaps and surfaces,
// device contexts, and the colour rules of each device format. Shared by the
// files of platform/gdi only.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

// Device formats. Mono1, Pal4 and Pal8 keep one byte per pixel (the bit, or
// an index into the fixed system palette); Rgb16, Rgb24 and Rgb32 keep one
// 32-bit 0xFFRRGGBB value per pixel, already reduced to what the format holds
// (Rgb16 is 5-5-5: each channel v becomes (v & 0xF8) | (v >> 5)).
enum class PixelFormat : std::uint8_t { Mono1, Pal4, Pal8, Rgb16, Rgb24, Rgb32 };

PixelFormat FormatForBits(int bitsPerPixel);  // 1, 4, 8, 16, 24, 32
int BitsOf(PixelFormat format);
inline bool IsWide(PixelFormat f) {
    return f >= PixelFormat::Rgb16;
}  // 32-bit storage
inline int StorageBytes(PixelFormat f) {
    return IsWide(f) ? 4 : 1;
}
PixelFormat DisplayFormat();

// The value stored for the nearest colour the format holds, and back.
std::uint32_t EncodeColor(PixelFormat format, COLORREF colour);
COLORREF DecodeColor(PixelFormat format, std::uint32_t stored);
// 0xFFRRGGBB of each palette index of a palette format (2, 16 or 256 entries;
// Mono1 is black, white).
const std::uint32_t* PaletteArgb(PixelFormat format);

// A rectangle of pixels, top row first.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Mono1;
    std::size_t stride = 0;  // bytes per row

    // A background fill put off by DeferFillRect: rectangles of this buffer
    // and the stored value. StretchDIBits may drop the parts it overwrites
    // (CoverPendingFill); the rest is done by the pixel accessor.
    struct PendingFill {
        std::vector<RECT> parts;
        std::uint32_t value = 0;
    };
    mutable PendingFill pending;

    constexpr PixelBuffer() = default;
    constexpr PixelBuffer(int w, int h, PixelFormat f, std::size_t rowBytes, std::uint8_t* memory)
        : width(w), height(h), format(f), stride(rowBytes), pixels_(memory) {}

    // The pixels, the only way to them: a put-off fill is done first, so
    // whatever draws on or reads the buffer sees them as they are meant to be.
    std::uint8_t* Pixels() const {
        if (!pending.parts.empty())
            SettleFill();
        return pixels_;
    }
    std::uint8_t* Row(int y) const { return Pixels() + static_cast<std::size_t>(y) * stride; }

  private:
    void SettleFill() const;
    std::uint8_t* pixels_ = nullptr;
};

// What a context draws into: the selected bitmap of a memory context (a 1 x 1
// monochrome bitmap while none is selected), or a surface. `origin` is the
// target pixel of context coordinate (0, 0); `clip` are rectangles in target
// coordinates, already inside the target (empty vector: the whole target).
struct DeviceContext {
    PixelBuffer* target = nullptr;
    std::vector<RECT> clip;
    HGDIOBJ bitmap = nullptr;  // selected bitmap handle, if any
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    POINT origin{0, 0};
    SHORT stretchMode = BLACKONWHITE;
    PixelFormat format = PixelFormat::Rgb24;  // the format compatible bitmaps take
};

// Lookups touch no pixels. What they find may be changed: they make the
// per-pixel calls look at every context afresh.
DeviceContext* LookupDC(HDC dc);  // null for a stale or foreign handle
// Drops the put-off fill where a drawing of the target rectangle `target`,
// clipped by the context, overwrites every pixel; whoever calls it writes
// those pixels next, allocating nothing in between.
void CoverPendingFill(DeviceContext& dc, const RECT& target);
PixelBuffer* LookupBitmap(HBITMAP bitmap);  // null for a stale or foreign handle

// The size of the largest cache (the last level), 8 MiB when the system
// does not say.
std::size_t LastLevelCacheBytes();
// Drawing calls that write more than this many bytes of wide storage use
// stores that bypass the cache: half the largest cache, so that smaller
// destinations stay there for whatever reads them next. Tests set it to
// reach both kinds; 0 restores the default.
std::size_t StreamingThreshold();
void SetStreamingThreshold(std::size_t bytes);

// Calls fn(const RECT&) for each part of `r` (target coordinates) that lies
// inside the context's target and clip rectangles; never with an empty one.
template <typename Fn>
void ForEachClip(const DeviceContext& dc, const RECT& r, Fn fn);

}  // namespace gdi

#include "platform/gdi/device_clip.inl"
