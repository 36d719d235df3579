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

}  // namespace gdi
