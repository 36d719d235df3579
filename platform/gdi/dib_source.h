// The pixels of a packed DIB as the graphics calls read them: every layout
// BMP files use, validated once, with every row and table entry checked
// against the memory block it lies in; a pointer in no block reads as
// nothing. Shared by the files of platform/gdi.
#pragma once

#include "platform/gdi/device.h"
#include "platform/gdi/rle_rows.h"
#include "platform/win16.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

struct DibHeader;

class DibSource {
  public:
    // How the rows hold their pixels. Indexed rows (1, 2, 4, 8 bits and
    // decoded RLE rows) go through Palette(); the others are read directly.
    enum class Layout : std::uint8_t {
        Index1,
        Index2,
        Index4,
        Index8,
        Bgr24,
        Bgrx32,
        Masked16,
        Masked32
    };

    // A view of one row: `available` pixels from column FirstColumn() on
    // are there, the first at `data`.
    struct Row {
        const std::uint8_t* data = nullptr;
        std::int32_t available = 0;
    };

    DibSource() = default;
    DibSource(const DibSource&) = delete;
    DibSource& operator=(const DibSource&) = delete;

    // False, converting nothing, for anything but a layout listed above with
    // DIB_RGB_COLORS and a positive size.
    bool Open(const BITMAPINFO* info, const void* bits, UINT usage);

    // The rows [firstRow, endRow) (counted from the bottom) and columns
    // [firstColumn, endColumn) a call is going to read. RLE pictures decode
    // only those, a few rows at a time, with column firstColumn at the start
    // of each row (see FirstColumn); their rows are not there until this is
    // called. Other layouts need nothing. False when the memory for it
    // cannot be had.
    bool Prepare(std::int64_t firstRow, std::int64_t endRow, std::int64_t firstColumn,
                 std::int64_t endColumn);
    // The picture column at the start of each row: 0 but for RLE pictures.
    std::int32_t FirstColumn() const;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }  // always positive
    Layout GetLayout() const { return layout_; }
    bool Indexed() const { return layout_ <= Layout::Index8; }
    std::uint32_t RowBits() const;  // bits per pixel of the rows as read

    // Row `fromBottom` (0 is the bottom row of the picture); no data and
    // nothing available when it lies outside the picture or the block (or,
    // for RLE, outside what Prepare asked for). A decoded RLE row stays
    // valid until RleRows::kHeld other rows have been asked for.
    Row RowAt(std::int64_t fromBottom) const;

    // 256 entries of 0x00RRGGBB; entries the table lacks are black.
    const std::uint32_t* Palette() const { return palette_; }

    // Pixel x of a row (x < row.available): an index for indexed layouts,
    // otherwise 0x00RRGGBB.
    std::uint32_t Value(const std::uint8_t* row, std::int32_t x) const {
        std::size_t ux = static_cast<std::size_t>(x);
        switch (layout_) {
            case Layout::Index1:
                return (row[ux >> 3] >> (7u - (ux & 7u))) & 1u;
            case Layout::Index2:
                return (row[ux >> 2] >> (6u - 2u * (ux & 3u))) & 3u;
            case Layout::Index4:
                return (ux & 1u) ? (row[ux >> 1] & 0xFu) : (row[ux >> 1] >> 4);
            case Layout::Index8:
                return row[ux];
            case Layout::Bgr24:
                return Bgr(row + ux * 3u);
            case Layout::Bgrx32:
                return Bgr(row + ux * 4u);
            case Layout::Masked16:
                return MaskedRgb(static_cast<std::uint32_t>(row[ux * 2u]) |
                                 (static_cast<std::uint32_t>(row[ux * 2u + 1u]) << 8));
            case Layout::Masked32: {
                const std::uint8_t* p = row + ux * 4u;
                return MaskedRgb(static_cast<std::uint32_t>(p[0]) |
                                 (static_cast<std::uint32_t>(p[1]) << 8) |
                                 (static_cast<std::uint32_t>(p[2]) << 16) |
                                 (static_cast<std::uint32_t>(p[3]) << 24));
            }
        }
        return 0;
    }
    static std::uint32_t Bgr(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16);
    }
    std::uint32_t Rgb(const std::uint8_t* row, std::int32_t x) const {
        std::uint32_t v = Value(row, x);
        return Indexed() ? palette_[v & 0xFFu] : v;
    }

    // 0x00RRGGBB of pixels x0 .. x0 + count - 1 (all available) into out.
    void RowRgb(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                std::uint32_t* out) const;

  private:
    struct Channel {
        std::uint32_t mask = 0;
        std::uint32_t shift = 0;
        std::uint32_t bits = 0;
        std::uint8_t table[1024] = {};  // widened values when bits <= 10
    };

    bool ReadLayout(const DibHeader& header);
    bool SetMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    static bool SetChannel(std::uint32_t mask, Channel* c);
    static std::uint32_t Widen(const Channel& c, std::uint32_t word) {
        std::uint32_t v = (word & c.mask) >> c.shift;
        return c.bits <= 10 ? c.table[v] : WideChannel(v, c.bits);
    }
    static std::uint32_t WideChannel(std::uint32_t v, std::uint32_t bits);
    std::uint32_t MaskedRgb(std::uint32_t word) const {
        return (Widen(red_, word) << 16) | (Widen(green_, word) << 8) | Widen(blue_, word);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool topDown_ = false;
    Layout layout_ = Layout::Index8;
    std::uint32_t bitCount_ = 0;
    std::uint32_t compression_ = 0;
    std::uint64_t stride_ = 0;
    std::uintptr_t rows_ = 0;     // address of the first stored row
    std::uint64_t rowBytes_ = 0;  // bytes from rows_ that may be read
    Channel red_, green_, blue_;
    std::uint32_t palette_[256] = {};
    bool compressed_ = false;
    RleRows rle_;
};

// Row kernels of the 24-bit DIB rows, using the widest shuffles the machine
// has (chosen once). ExpandBgr24 reads exactly 3 * count bytes and writes
// count 0xFFRRGGBB words; PackBgr24 writes the low three bytes (B, G, R) of
// count words, exactly 3 * count bytes. Neither needs aligned pointers.
void ExpandBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);
void PackBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);

// Turns DIB pixels into the values a device format stores, written to
// storage of that format (one byte per pixel for palette formats, one
// 0xFFRRGGBB word for the others). Built once per call: the colour table is
// encoded once, and colours of direct layouts going to a palette format are
// matched through a small cache.
class DibWriter {
  public:
    DibWriter(const DibSource& source, PixelFormat target);
    DibWriter(const DibWriter&) = delete;
    DibWriter& operator=(const DibWriter&) = delete;

    // Source pixels x0 .. x0 + count - 1 of a row into count target pixels.
    void Span(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
              std::uint8_t* dst) const;
    // Span written with stores that bypass the cache, unfenced, for wide
    // storage of rows drawn once; false, writing nothing, where it has no
    // such path (the caller then uses Span).
    bool SpanStream(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                    std::uint8_t* dst) const;
    // Source pixels cols[0 .. count - 1] of a row whose first `available`
    // pixels are there (every column below that) into count target pixels.
    // The columns run one way (ascending or descending).
    void Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                std::int32_t count, std::uint8_t* dst) const;
    // Gather written like SpanStream, under the same terms.
    bool GatherStream(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                      std::int32_t count, std::uint8_t* dst) const;
    // Copies count words of wide storage to dst with stores that bypass the
    // cache where the machine has them: for rows too long to stay cached.
    // Unfenced copies are ordered by a later fenced one or by StreamFence.
    static void StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count,
                            bool fence = true);
    static void StreamBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                            bool fence = true);
    static void StreamFence();
    // The stored value of a 0x00RRGGBB colour, and storing it at pixel i.
    std::uint32_t Encode(std::uint32_t rgb) const;
    void Store(std::uint8_t* dst, std::size_t i, std::uint32_t stored) const;

  private:
    enum class Mode : std::uint8_t { Wide, Wide16, Byte };
    template <typename Read>
    void WriteDirect(Read read, std::int32_t count, std::uint8_t* dst) const;
    template <typename Read>
    void WriteIndexed(Read read, std::int32_t count, std::uint8_t* dst) const;
    std::uint32_t EncodeCached(std::uint32_t rgb) const;

    const DibSource& source_;
    PixelFormat format_;
    Mode mode_;
    std::uint32_t lut_[256];
    static constexpr std::size_t kCacheSize = 4096;
    mutable std::unique_ptr<std::uint32_t[]> cacheKeys_;  // rgb | 1 << 24 once filled
    mutable std::unique_ptr<std::uint32_t[]> cacheValues_;
};

}  // namespace gdi
