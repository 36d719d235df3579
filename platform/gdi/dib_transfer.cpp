// Pixels between packed DIBs and device bitmaps: SetDIBits, GetDIBits,
// CreateDIBitmap.
#include "platform/gdi/checked_size.h"
#include "platform/gdi/device.h"
#include "platform/gdi/dib_header.h"
#include "platform/gdi/dib_writer.h"
#include "platform/gdi/row_kernels.h"
#include "platform/kernel/memory_blocks.h"

#include <cstring>
#include <memory>
#include <new>

using namespace gdi;

namespace {

// At four bytes a pixel a chunk is 1024 bytes of bitmap row, and at three it is 768 bytes of DIB
// row. The loops below hold back less than one 64-byte line at the end of a chunk, so each round
// still has bytes to send.
constexpr std::int32_t kChunkPixels = 256;

std::uint64_t Min(std::uint64_t a, std::uint64_t b) {
    return a < b ? a : b;
}

// Converts DIB rows into a device bitmap; -1 when the DIB cannot be read at
// all, else the number of rows converted.
int ConvertRows(PixelBuffer* bitmap, UINT startScan, UINT scanLines, const void* bits,
                const BITMAPINFO* info, UINT usage) {
    DibSource source;
    // Minus one is kept apart from zero rows: CreateDIBitmap deletes its new bitmap on -1, but
    // keeps it when the range or the data merely yields no rows.
    if (!source.Open(info, bits, usage))
        return -1;
    DibWriter writer(source, bitmap->format);
    // The sum is taken in 64 bits so that it cannot wrap: a start of 0xFFFFFFFF with two lines
    // ends as an empty range, where 32 bits would give an end of 1.
    const std::int64_t first = startScan;
    std::int64_t end = first + scanLines;
    if (end > source.Height())
        end = source.Height();
    if (end > bitmap->height)
        end = bitmap->height;
    const std::int32_t width = source.Width() < bitmap->width ? source.Width() : bitmap->width;
    if (first >= end || !source.Prepare(first, end, 0, width))
        return 0;
    // Long wide rows are built in a cached row and streamed out.
    std::unique_ptr<std::uint32_t[]> cached;
    if (IsWide(bitmap->format) && width >= 256) {
        // Without memory for this row, cached stays null and the loop below converts straight into
        // the bitmap.
        cached.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width)]);
    }
    if (!bitmap->pending.parts.empty() && width == bitmap->width &&
        source.RowAt(first).available >= width && source.RowAt(end - 1).available >= width) {
        // Every pixel of the rows is written (the rows in between lie in the
        // block when the first and last do): the put-off fill there goes.
        DeviceContext whole;
        whole.target = bitmap;
        // DIB rows count from the bottom up, the rectangle from the top down. In a bitmap 100
        // high, rows 10 up to but not including 30 give a top of 70 and a bottom of 90.
        CoverPendingFill(whole, RECT{0, static_cast<SHORT>(bitmap->height - end),
                                     static_cast<SHORT>(bitmap->width),
                                     static_cast<SHORT>(bitmap->height - first)});
    }
    int converted = 0;
    for (std::int64_t r = first; r < end; ++r) {
        DibSource::Row row = source.RowAt(r);
        // A row without data leaves the bitmap row alone and is not counted, so the result can be
        // smaller than end - first.
        if (!row.data)
            continue;
        // A row cut short is converted as far as it goes and still counts; the bitmap pixels to
        // its right are not written.
        std::int32_t n = row.available < width ? row.available : width;
        std::uint8_t* dst = bitmap->Row(static_cast<int>(bitmap->height - 1 - r));
        if (cached) {
            // A few lines at a time, so that converting overlaps the writes;
            // chunks end where the bitmap row reaches a 64-byte line.
            auto* buffer = reinterpret_cast<std::uint8_t*>(cached.get());
            std::int32_t x = 0;
            while (x < n) {
                std::int32_t e = x + kChunkPixels;
                // With dst 16 bytes past a line and x = 0, the chunk would end at byte 1040, again
                // 16 past a line, so e drops by 4 to 252 and the end falls on 1024. The next chunk
                // then starts on a line and keeps its full length. If the address is no multiple
                // of four, no whole number of pixels can reach a line, and e is left alone.
                const auto end = reinterpret_cast<std::uintptr_t>(dst) + std::uintptr_t(e) * 4u;
                if (end % 4u == 0)
                    e -= static_cast<std::int32_t>((end % 64u) / 4u);
                if (e > n)
                    e = n;
                const std::size_t at = static_cast<std::size_t>(x) * 4u;
                // SpanWide writes nothing when it returns false, so the same pixels can be built
                // in the cached row at the same offset and copied from there.
                if (!writer.SpanWide(row.data, x, e - x, dst + at)) {
                    writer.Span(row.data, x, e - x, buffer + at);
                    DibWriter::StreamBytes(dst + at, buffer + at,
                                           static_cast<std::size_t>(e - x) * 4u, false);
                }
                x = e;
            }
        } else {
            writer.Span(row.data, 0, n, dst);
        }
        ++converted;
    }
    // The streamed pieces above are unfenced; one fence after the last row orders them all before
    // the caller goes on.
    if (cached)
        DibWriter::StreamFence();
    return converted;
}

// Writes one bitmap row as a DIB row of `bitCount` bits: `count` pixels,
// then zeros up to `rowBytes`.
class RowPacker {
  public:
    // Prepares the costly part of the conversion. Palette storage gets a table from stored byte to
    // DIB value, filled to 256 entries so that any byte may index it: a byte past a 2- or
    // 16-colour palette takes entry 0. Wide storage going to a palette depth gets a colour cache
    // instead; at 16 bits and more the conversion is plain arithmetic and needs neither.
    RowPacker(PixelFormat format, std::uint32_t bitCount) : format_(format), bits_(bitCount) {
        if (!IsWide(format)) {
            const std::uint32_t* pal = PaletteArgb(format);
            std::size_t n = format == PixelFormat::Mono1  ? 2
                            : format == PixelFormat::Pal4 ? 16
                                                          : 256;
            for (std::size_t i = 0; i < 256; ++i)
                lut_[i] = Target(pal[i < n ? i : 0] & 0xFFFFFFu);
        } else if (bits_ <= 8) {
            // The keys start as zero, which no filled slot holds, so the values may stay
            // uninitialised. Cached tests the keys alone, hence they are dropped when the values
            // could not be had.
            cacheKeys_.reset(new (std::nothrow) std::uint32_t[kCache]());
            cacheValues_.reset(new (std::nothrow) std::uint32_t[kCache]);
            if (!cacheValues_)
                cacheKeys_.reset();
        }
    }

    // Needs rowBytes to hold at least the count pixels. Five 24-bit pixels use 15 bytes of a
    // 16-byte row, so one byte is cleared; below 8 bits the whole row is cleared, because PackWith
    // and the tail of PackMono OR into it.
    void Pack(const std::uint8_t* src, std::size_t count, std::uint8_t* out, std::size_t rowBytes) {
        // Packed bits are ORed in; whole bytes need only the padding cleared.
        std::size_t used = bits_ < 8 ? 0 : count * (bits_ / 8u);
        std::memset(out + used, 0, rowBytes - used);
        // Here the stored byte already is the bit to write, so the table is bypassed and eight
        // pixels go at once.
        if (format_ == PixelFormat::Mono1 && bits_ == 1) {
            PackMono(src, count, out);
            return;
        }
        if (!IsWide(format_)) {
            PackWith([&](std::size_t x) { return lut_[src[x]]; }, count, out);
            return;
        }
        if (bits_ == 24) {
            PackBgr24(src, count, out);
            return;
        }
        PackWith(
            [&](std::size_t x) {
                // The load goes through memcpy, so src needs no alignment; the mask drops the
                // stored top byte, which would upset the cache key.
                std::uint32_t v;
                std::memcpy(&v, src + x * 4u, 4);
                return bits_ <= 8 ? Cached(v & 0xFFFFFFu) : Target(v & 0xFFFFFFu);
            },
            count, out);
    }

  private:
    static constexpr std::size_t kCache = 4096;

    // One-bit storage, a byte of 0 or 1 a pixel, into bits, first pixel in
    // the high bit, eight a step: the multiply gathers the low bit of each
    // byte into the top byte, the first byte's highest.
    static void PackMono(const std::uint8_t* src, std::size_t count, std::uint8_t* out) {
        std::size_t i = 0;
        for (; i + 8u <= count; i += 8u) {
            std::uint64_t v;
            std::memcpy(&v, src + i, 8);
            // A lone 1 in the first byte gives 0x80, in the second 0x40. The mask comes first
            // because other bits in a byte would spill into the sums.
            out[i / 8u] = static_cast<std::uint8_t>(
                ((v & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
        }
        for (; i < count; ++i)
            out[i / 8u] = static_cast<std::uint8_t>(out[i / 8u] | (src[i] & 1u) << (7u - i % 8u));
    }

    // The DIB value of a 0x00RRGGBB colour.
    std::uint32_t Target(std::uint32_t rgb) const {
        // Depths up to 8 ask EncodeColor for a palette index; 16 bits keep the top five bits of
        // each channel, so 0xFF8040 becomes 31, 16 and 8, packed as 0x7E08.
        std::uint32_t r = (rgb >> 16) & 0xFFu, g = (rgb >> 8) & 0xFFu, b = rgb & 0xFFu;
        switch (bits_) {
            case 1:
                return EncodeColor(
                    PixelFormat::Mono1,
                    RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
            case 4:
                return EncodeColor(
                    PixelFormat::Pal4,
                    RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
            case 8:
                return EncodeColor(
                    PixelFormat::Pal8,
                    RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
            case 16:
                return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            default:
                return rgb;
        }
    }

    // Direct-mapped cache in front of Target. The shift by 20 leaves 12 bits of the 32-bit
    // product, one of 4096 slots, and a colliding colour simply replaces the old one. Bit 24 marks
    // a filled slot, so black, whose value is 0, is not mistaken for an empty one. The colour must
    // come with its top byte clear.
    std::uint32_t Cached(std::uint32_t rgb) {
        if (!cacheKeys_)
            return Target(rgb);
        std::size_t slot = static_cast<std::size_t>((rgb * 2654435761u) >> 20) & (kCache - 1u);
        if (cacheKeys_[slot] != (rgb | 0x01000000u)) {
            cacheKeys_[slot] = rgb | 0x01000000u;
            cacheValues_[slot] = Target(rgb);
        }
        return cacheValues_[slot];
    }

    // Asks value(x) once per pixel in ascending order and lays the result out at the DIB depth.
    // The 1- and 4-bit cases OR into bytes Pack has cleared, first pixel in the high bits: 4-bit
    // values 3 and 10 make 0x3A. The wider cases store whole bytes, low byte first.
    template <typename Value>
    void PackWith(Value value, std::size_t count, std::uint8_t* out) {
        switch (bits_) {
            case 1:
                for (std::size_t x = 0; x < count; ++x) {
                    out[x >> 3] |= static_cast<std::uint8_t>((value(x) & 1u) << (7u - (x & 7u)));
                }
                return;
            case 4:
                for (std::size_t x = 0; x < count; ++x) {
                    out[x >> 1] |=
                        static_cast<std::uint8_t>((value(x) & 0xFu) << ((x & 1u) ? 0 : 4));
                }
                return;
            case 8:
                for (std::size_t x = 0; x < count; ++x)
                    out[x] = static_cast<std::uint8_t>(value(x));
                return;
            case 16:
                for (std::size_t x = 0; x < count; ++x) {
                    std::uint32_t v = value(x);
                    out[x * 2u] = static_cast<std::uint8_t>(v);
                    out[x * 2u + 1u] = static_cast<std::uint8_t>(v >> 8);
                }
                return;
            case 24:
                for (std::size_t x = 0; x < count; ++x) {
                    std::uint32_t v = value(x);
                    out[x * 3u] = static_cast<std::uint8_t>(v);
                    out[x * 3u + 1u] = static_cast<std::uint8_t>(v >> 8);
                    out[x * 3u + 2u] = static_cast<std::uint8_t>(v >> 16);
                }
                return;
            default:
                for (std::size_t x = 0; x < count; ++x) {
                    std::uint32_t v = value(x) & 0xFFFFFFu;  // B, G, R, 0
                    std::memcpy(out + x * 4u, &v, 4);
                }
                return;
        }
    }

    PixelFormat format_;
    std::uint32_t bits_;
    // Filled for palette storage only; wide storage does not read it.
    std::uint32_t lut_[256] = {};
    std::unique_ptr<std::uint32_t[]> cacheKeys_;
    std::unique_ptr<std::uint32_t[]> cacheValues_;
};

// One row of `count` wide pixels as `rowBytes` bytes of 24-bit DIB row
// (pixels, then zero padding), packed into `cached` a chunk at a time and
// streamed to dst in pieces that end on 64-byte lines; unfenced.
void StreamPacked24(const std::uint8_t* src, std::size_t count, std::uint8_t* cached,
                    std::uint8_t* dst, std::size_t rowBytes) {
    const std::size_t used = count * 3u;
    // The padding is zeroed ahead of the loop because it leaves together with the last chunk.
    std::memset(cached + used, 0, rowBytes - used);
    std::size_t sent = 0;
    for (std::size_t x = 0; x < count;) {
        const std::size_t chunk = static_cast<std::size_t>(kChunkPixels);
        const std::size_t e = count - x < chunk ? count : x + chunk;
        PackBgr24(src + x * 4u, e - x, cached + x * 3u);
        // With dst 16 bytes past a line, the first 256 pixels end at 768, 16 past a line again, so
        // 752 bytes go out. The 16 held back stay in cached, which holds the whole row, and leave
        // with the next chunk. The last chunk sends up to rowBytes.
        std::size_t ready = e == count ? rowBytes : e * 3u;
        if (e != count) {
            const auto end = reinterpret_cast<std::uintptr_t>(dst) + ready;
            ready -= end % 64u;
        }
        if (ready > sent) {
            DibWriter::StreamBytes(dst + sent, cached + sent, ready - sent, false);
            sent = ready;
        }
        x = e;
    }
}

// A null context is accepted, as the handle takes no further part in the transfer; a non-null one
// must be known to LookupDC.
bool ContextOk(HDC dc) {
    return !dc || LookupDC(dc);
}

}  // namespace

SHORT SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits,
                const BITMAPINFO* info, UINT usage) {
    if (!ContextOk(dc))
        return 0;
    PixelBuffer* target = LookupBitmap(bitmap);
    if (!target)
        return 0;
    int rows = ConvertRows(target, startScan, scanLines, bits, info, usage);
    return static_cast<SHORT>(rows < 0 ? 0 : rows);
}

SHORT GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits,
                BITMAPINFO* info, UINT usage) {
    if (!ContextOk(dc))
        return 0;
    PixelBuffer* source = LookupBitmap(bitmap);
    if (!source || !info || !bits || usage != DIB_RGB_COLORS)
        return 0;

    // This room bounds both the header read and the colour table written behind it. The size test
    // shuts out the 12-byte core header, whose table entries have three bytes where the loop below
    // writes four.
    const std::uint64_t headerRoom = kernel::BlockRoom(info);
    DibHeader f;
    if (!ReadDibHeader(info, headerRoom, &f) || f.size < 16 || f.compression != BI_RGB)
        return 0;
    const std::uint32_t bitCount = f.bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return 0;
    }
    // A negative height marks a DIB stored top row first; from here on the height is positive and
    // topDown carries the order.
    const bool topDown = f.height < 0;
    const std::int64_t height = topDown ? -f.height : f.height;
    // No device bitmap is larger than 32767 pixels either way.
    if (f.width <= 0 || f.width > 0x7FFF || height == 0 || height > 0x7FFF)
        return 0;
    const std::uint64_t width = static_cast<std::uint64_t>(f.width);
    const std::uint64_t stride = DibStride(width, bitCount);

    // The colour table: black and white, or the fixed palette, as far as the
    // header's block holds it.
    if (bitCount <= 8) {
        // The table starts right behind the header, at the size the header itself states. It is
        // filled before the scan range is looked at, so a call that copies no rows has still
        // written it.
        auto* table = reinterpret_cast<std::uint8_t*>(info) + f.size;
        const std::uint32_t* pal = PaletteArgb(FormatForBits(static_cast<int>(bitCount)));
        // The loop stops at the first entry that does not fit: a 40-byte header in a 100-byte
        // block takes 15 entries, as 40 + 15 * 4 is 100.
        std::uint64_t tableEnd = 0;
        for (std::uint32_t i = 0;
             i < (1u << bitCount) && CheckedSize(i + 1u, 4, f.size, headerRoom, &tableEnd); ++i) {
            std::uint32_t v = pal[i] & 0xFFFFFFu;
            std::memcpy(table + std::size_t{i} * 4u, &v, 4);
        }
    }

    // Rows outside every block are not there.
    const std::uint64_t room = kernel::BlockRoom(bits);
    const std::int64_t first = startScan;
    std::int64_t end = first + scanLines;
    if (end > height)
        end = height;
    if (end > source->height)
        end = source->height;
    if (first >= end)
        return 0;
    // Where the DIB is wider than the bitmap, the packers fill the rest of each row with zeros.
    const std::size_t count =
        static_cast<std::size_t>(Min(width, static_cast<std::uint64_t>(source->width)));
    RowPacker packer(source->format, bitCount);
    std::unique_ptr<std::uint8_t[]> partial;
    auto* out = static_cast<std::uint8_t*>(bits);
    int written = 0;
    bool fence = false;
    // From the top row of the bitmap down: its memory in ascending order.
    for (std::int64_t r = end - 1; r >= first; --r) {
        // In a top-down DIB of height 100, scan 99 is stored row 0; in a bottom-up one it is
        // stored row 99.
        std::uint64_t stored = static_cast<std::uint64_t>(topDown ? height - 1 - r : r);
        std::uint64_t offset = 0;
        // A row that would begin at or past the end of the block is skipped and not counted.
        if (!CheckedSize(stored, stride, 0, room, &offset) || offset == room)
            continue;
        const std::uint8_t* src = source->Row(static_cast<int>(source->height - 1 - r));
        std::size_t bytes = static_cast<std::size_t>(Min(stride, room - offset));
        // Long rows, and a row the block ends inside, are packed in a cached
        // row first; long ones are streamed out.
        if (bytes == stride && stride < 1024u) {
            packer.Pack(src, count, out + offset, bytes);
        } else if (bytes == stride && bitCount == 24 && IsWide(source->format)) {
            // The buffer is made for the first row that needs it and reused. When it cannot be
            // had, the row is skipped and left out of the count.
            if (!partial)
                partial.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride)]);
            if (!partial)
                continue;
            StreamPacked24(src, count, partial.get(), out + offset, bytes);
            fence = true;
        } else {
            if (!partial)
                partial.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride)]);
            if (!partial)
                continue;
            // Pack writes a full stride into the buffer, and then just the bytes inside the block
            // are copied, so a cut row does not run past its end. This copy takes the default
            // fence, which is why the flag is not set here.
            packer.Pack(src, count, partial.get(), static_cast<std::size_t>(stride));
            DibWriter::StreamBytes(out + offset, partial.get(), bytes);
        }
        ++written;
    }
    if (fence)
        DibWriter::StreamFence();
    return static_cast<SHORT>(written > 0x7FFF ? 0x7FFF : written);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    PixelFormat format = DisplayFormat();
    if (dc) {
        DeviceContext* c = LookupDC(dc);
        if (!c)
            return nullptr;
        format = c->format;
    }
    if (!header)
        return nullptr;
    // This header supplies the size alone; the layout of the pixels is read from info, and only
    // when CBM_INIT asks for them.
    DibHeader f;
    if (!ReadDibHeader(header, kernel::BlockRoom(header), &f))
        return nullptr;
    std::int64_t w = f.width < 0 ? -f.width : f.width;
    std::int64_t h = f.height < 0 ? -f.height : f.height;
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return nullptr;
    // The bitmap gets the depth of the context's format, or of the display without a context,
    // whatever depth the DIB has.
    HBITMAP bitmap = CreateBitmap(static_cast<SHORT>(w), static_cast<SHORT>(h), 1,
                                  static_cast<UINT>(BitsOf(format)), nullptr);
    if (!bitmap || !(init & CBM_INIT))
        return bitmap;
    PixelBuffer* target = LookupBitmap(bitmap);
    // An unreadable DIB fails the call, and the new bitmap is deleted so that its handle does not
    // leak. Zero converted rows are no failure.
    if (!target || ConvertRows(target, 0, static_cast<UINT>(h), bits, info, usage) < 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}
