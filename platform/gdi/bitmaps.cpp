// Device bitmaps: CreateBitmap, CreateCompatibleBitmap.
#include "platform/gdi/checked_size.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/large_buffers.h"
#include "platform/kernel/memory_blocks.h"

#include <cstring>
#include <new>

namespace gdi {

bool AllocatePixels(int width, int height, PixelFormat format, PixelBuffer* buffer,
                    std::uint8_t** storage, bool clear) {
    constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 30;
    if (width < 1 || height < 1)
        return false;
    const std::uint64_t stride = static_cast<std::uint64_t>(width) * StorageBytes(format);
    std::uint64_t bytes = 0;
    if (!CheckedSize(stride, static_cast<std::uint64_t>(height), 0, kMaxBytes, &bytes))
        return false;
    // Palette storage starts as index 0 without a pass of its own.
    std::uint8_t* p =
        kernel::AllocateBuffer(static_cast<std::size_t>(bytes), clear && !IsWide(format));
    if (!p)
        return false;
    // Storage is written whole soon after it is made (a conversion, a
    // stretch, a paint): its pages are asked for at once.
    kernel::PrefaultBuffer(p);
    if (clear && IsWide(format)) {
        // Wide storage is always 0xFFRRGGBB.
        std::uint32_t black = 0xFF000000u;
        for (std::uint64_t i = 0; i < bytes; i += 4)
            std::memcpy(p + i, &black, 4);
    }
    *buffer = PixelBuffer(width, height, format, static_cast<std::size_t>(stride), p);
    *storage = p;
    return true;
}

// The storage keeps the size it was taken with, which decides how it is
// given back: nothing about the buffer as it stands now is needed.
void FreePixels(const PixelBuffer& /*buffer*/, std::uint8_t* storage) {
    kernel::FreeBuffer(storage);
}

}  // namespace gdi

using namespace gdi;

namespace {

// Goes by planes times bits, so 4 planes of 1 bit and 1 plane of 4 bits both give Pal4. A product
// not listed, such as 2, is refused and `out` stays unset.
bool FormatForProduct(std::uint32_t bits, PixelFormat* out) {
    switch (bits) {
        case 1:
            *out = PixelFormat::Mono1;
            return true;
        case 4:
            *out = PixelFormat::Pal4;
            return true;
        case 8:
            *out = PixelFormat::Pal8;
            return true;
        case 16:
            *out = PixelFormat::Rgb16;
            return true;
        case 24:
            *out = PixelFormat::Rgb24;
            return true;
        case 32:
            *out = PixelFormat::Rgb32;
            return true;
        default:
            return false;
    }
}

// One pixel of a word-aligned device row of `bits` bits per pixel, as the
// value the format stores.
std::uint32_t DevicePixel(const std::uint8_t* row, int x, PixelFormat format) {
    std::size_t ux = static_cast<std::size_t>(x);
    switch (format) {
        case PixelFormat::Mono1:
            // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 5.
            return (row[ux >> 3] >> (7u - (ux & 7u))) & 1u;
        case PixelFormat::Pal4:
            // Even pixels are in the high half of the byte, odd ones in the low half.
            return (ux & 1u) ? (row[ux >> 1] & 0xFu) : (row[ux >> 1] >> 4);
        case PixelFormat::Pal8:
            return row[ux];
        case PixelFormat::Rgb16: {
            // 5-5-5, little-endian: red in bits 10-14, green 5-9, blue 0-4.
            std::uint32_t w = row[ux * 2] | (static_cast<std::uint32_t>(row[ux * 2 + 1]) << 8);
            std::uint32_t r = (w >> 10) & 0x1Fu, g = (w >> 5) & 0x1Fu, b = w & 0x1Fu;
            // Each 5-bit level is widened by repeating its top bits below, so 31 becomes 255 and
            // 16 becomes 132; a plain shift would leave full white at 248.
            return EncodeColor(format, RGB(static_cast<BYTE>((r << 3) | (r >> 2)),
                                           static_cast<BYTE>((g << 3) | (g >> 2)),
                                           static_cast<BYTE>((b << 3) | (b >> 2))));
        }
        case PixelFormat::Rgb24:
            // Device bytes run blue, green, red, while RGB takes red first.
            return EncodeColor(format, RGB(row[ux * 3 + 2], row[ux * 3 + 1], row[ux * 3]));
        case PixelFormat::Rgb32:
            // The fourth byte of each pixel is not read.
            return EncodeColor(format, RGB(row[ux * 4 + 2], row[ux * 4 + 1], row[ux * 4]));
    }
    return 0;
}

void StorePixel(const PixelBuffer& buf, int x, int y, std::uint32_t value) {
    std::uint8_t* p = buf.Row(y) + static_cast<std::size_t>(x) * StorageBytes(buf.format);
    if (IsWide(buf.format)) {
        std::memcpy(p, &value, 4);
    } else {
        *p = static_cast<std::uint8_t>(value);
    }
}

HBITMAP NewBitmap(int width, int height, PixelFormat format) {
    std::uint64_t bytes = 0;
    if (width > 0 && height > 0 &&
        !CheckedSize(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
                     static_cast<std::uint64_t>(StorageBytes(format)), 0, kernel::MemoryLimit(),
                     &bytes)) {
        return nullptr;
    }
    const auto [value, b] = BitmapTable().Allocate();
    if (!value)
        return nullptr;
    // Wide storage starts black: the fill is put off, so that a call that
    // writes every pixel next (SetDIBits, StretchDIBits) writes them once,
    // into fresh pages.
    const bool wide = IsWide(format);
    if (!AllocatePixels(width, height, format, &b->buffer, &b->storage, !wide)) {
        BitmapTable().Release(value);
        return nullptr;
    }
    if (wide) {
        const RECT whole{0, 0, static_cast<SHORT>(width), static_cast<SHORT>(height)};
        StalePixelViews();
        try {
            b->buffer.pending.parts.push_back(whole);
            b->buffer.pending.value = 0xFF000000u;
        } catch (const std::bad_alloc&) {
            FillPixels(b->buffer, whole, 0xFF000000u);
        }
    }
    return reinterpret_cast<HBITMAP>(value);
}

}  // namespace

HBITMAP CreateBitmap(SHORT width, SHORT height, UINT planes, UINT bitsPerPixel, const void* bits) {
    PixelFormat format;
    if (!FormatForProduct(static_cast<std::uint32_t>(planes) * bitsPerPixel, &format)) {
        return nullptr;
    }
    HBITMAP h = NewBitmap(width, height, format);
    if (h && planes > 1)
        FindBitmapObject(h)->planes = static_cast<std::uint8_t>(planes);
    if (!h || !bits)
        return h;
    const PixelBuffer& buf = *LookupBitmap(h);
    // Word-aligned rows, read only as far as their block goes.
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(BitsOf(format)) + 15u) /
        16u * 2u;
    // Rows are padded to 16 bits: 17 pixels of 1 bit take (17 + 15) / 16 * 2 = 4 bytes.
    const std::uint64_t available = kernel::BlockRoom(bits);
    const auto* src = static_cast<const std::uint8_t*>(bits);
    std::uint64_t end = 0;
    // `end` is where row y stops in the source. With 4-byte rows and 10 bytes available, rows 0
    // and 1 end at 4 and 8 and are copied; row 2 would end at 12, so the loop stops and the
    // remaining rows keep the contents they were allocated with.
    for (int y = 0; y < height &&
                    CheckedSize(static_cast<std::uint64_t>(y) + 1u, rowBytes, 0, available, &end);
         ++y) {
        for (int x = 0; x < width; ++x)
            StorePixel(buf, x, y, DevicePixel(src + (end - rowBytes), x, format));
    }
    return h;
}

HBITMAP CreateCompatibleBitmap(HDC dc, SHORT width, SHORT height) {
    DeviceContext* c = LookupDC(dc);
    if (!c)
        return nullptr;
    // Takes the context's format, so a copy between the two needs no colour conversion.
    return NewBitmap(width, height, c->format);
}
