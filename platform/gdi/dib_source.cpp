// Validation and row access of packed DIBs: header versions, colour tables,
// channel masks, and the bounds of the memory blocks involved.
#include "platform/gdi/dib_source.h"

#include "platform/gdi/checked_size.h"
#include "platform/gdi/dib_header.h"
#include "platform/kernel/memory_blocks.h"

#include <cstring>

namespace gdi {

namespace {

// Turns a packed DIB into rows that can be read as palette indexes or 0x00RRGGBB. Open reads the
// header, settles layout, masks and palette, then either notes where the plain rows lie or hands
// the coded data to rle_. RLE pictures need Prepare before RowAt has rows to give; plain ones are
// ready after Open. RowAt maps a row counted from the bottom to its stored place and cuts it to
// the bytes the block holds, and RowRgb converts pixels of such a row without checking bounds
// again.
constexpr DWORD kAlphaBitfields = 6;

std::uint64_t Min(std::uint64_t a, std::uint64_t b) {
    return a < b ? a : b;
}

std::uint32_t BitsOfLayout(DibSource::Layout layout) {
    switch (layout) {
        case DibSource::Layout::Index1:
            return 1;
        case DibSource::Layout::Index2:
            return 2;
        case DibSource::Layout::Index4:
            return 4;
        case DibSource::Layout::Index8:
            return 8;
        case DibSource::Layout::Masked16:
            return 16;
        case DibSource::Layout::Bgr24:
            return 24;
        case DibSource::Layout::Bgrx32:
        case DibSource::Layout::Masked32:
            return 32;
    }
    // Reached only by a value outside the enum; being non-zero, it keeps the division in RowAt
    // defined.
    return 8;
}

}  // namespace

std::uint32_t DibSource::WideChannel(std::uint32_t v, std::uint32_t bits) {
    // round(v * 255 / (2^n - 1)); the quotient never falls on a half because
    // 2^n - 1 is odd and 510 v is even.
    std::uint64_t max = (std::uint64_t{1} << bits) - 1u;
    // With 5 bits, v = 16 gives (8160 + 31) / 62 = 132. `bits` must not be 0, or this divides by
    // zero; SetChannel and Widen answer empty masks from the table instead.
    return static_cast<std::uint32_t>((std::uint64_t{v} * 510u + max) / (2u * max));
}

bool DibSource::SetChannel(std::uint32_t mask, Channel* c) {
    c->mask = mask;
    c->shift = 0;
    c->bits = 0;
    // An absent channel reads as 0: with bits 0, Widen looks up table[0]. Returning here also
    // keeps the search for the lowest set bit from running past the mask.
    if (mask == 0) {
        c->table[0] = 0;
        return true;
    }
    std::uint32_t shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // Adding 1 to an unbroken run clears all its bits: 0x1F & 0x20 is 0, while 5 & 6 is 4 and is
    // refused. In 64 bits, the counting loop can shift by 32 for a full mask.
    std::uint64_t run = std::uint64_t{mask} >> shift;
    if ((run & (run + 1u)) != 0)
        return false;  // not one contiguous run of bits
    std::uint32_t bits = 0;
    while ((run >> bits) & 1u)
        ++bits;
    c->shift = shift;
    c->bits = bits;
    // 10 bits fill the 1024 table entries exactly; for wider channels Widen computes each value.
    if (bits <= 10) {
        std::uint32_t count = 1u << bits;
        for (std::uint32_t v = 0; v < count; ++v) {
            c->table[v] = static_cast<std::uint8_t>(WideChannel(v, bits));
        }
    }
    return true;
}

bool DibSource::SetMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (layout_ == Layout::Masked16) {
        // A 16-bit pixel has no higher bits. Left in, they would widen the channel and its values
        // would come out too dark.
        red &= 0xFFFFu;
        green &= 0xFFFFu;
        blue &= 0xFFFFu;
    }
    // These masks describe the byte order Bgr reads, so the channels are left unset and the pixels
    // take the direct path.
    if (layout_ == Layout::Masked32 && red == 0xFF0000u && green == 0xFF00u && blue == 0xFFu) {
        layout_ = Layout::Bgrx32;
        return true;
    }
    return SetChannel(red, &red_) && SetChannel(green, &green_) && SetChannel(blue, &blue_);
}

bool DibSource::Open(const BITMAPINFO* info, const void* bits, UINT usage) {
    // Emptied first, so a failed Open leaves nothing of an earlier picture to read. Even if
    // ReadLayout has set a size before failing, rowBytes_ of 0 makes RowAt return no data.
    width_ = 0;
    height_ = 0;
    rows_ = 0;
    rowBytes_ = 0;
    compressed_ = false;
    rle_.Reset(nullptr, 0, false, 0, 0);
    std::memset(palette_, 0, sizeof palette_);
    if (!info || !bits || usage != DIB_RGB_COLORS)
        return false;

    const std::uint64_t headerBytes = kernel::BlockRoom(info);
    DibHeader header;
    if (!ReadDibHeader(info, headerBytes, &header) || !ReadLayout(header))
        return false;
    // The table as drawing reads it, which PackedDibColors does not give: at
    // most one entry per pixel value, 3-byte entries after a core header.
    if (bitCount_ <= 8) {
        // At most 256, the size of palette_. clrUsed can only lower it: at 4 bits, 5 reads 5
        // entries and 300 still reads 16.
        std::uint32_t count = 1u << bitCount_;
        if (header.size != 12 && header.clrUsed != 0 && header.clrUsed < count)
            count = header.clrUsed;
        ReadColorTable(info, headerBytes, header, count, palette_);  // the rest stays black
    }

    // Rows outside every block are not there.
    const std::uint64_t readable = kernel::BlockRoom(bits);
    const auto* data = static_cast<const std::uint8_t*>(bits);
    // The size stays set and Prepare succeeds, but RowAt finds rowBytes_ 0 and returns empty rows.
    if (readable == 0)
        return true;  // a picture without rows: nothing to draw
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        compressed_ = true;
        rle_.Reset(data, readable, compression_ == BI_RLE4, static_cast<std::uint64_t>(width_),
                   static_cast<std::uint64_t>(height_));
        return true;
    }
    // Only the address is kept, so the caller's block must stay in place while rows are read.
    rows_ = reinterpret_cast<std::uintptr_t>(data);
    rowBytes_ = readable;
    return true;
}

bool DibSource::Prepare(std::int64_t firstRow, std::int64_t endRow, std::int64_t firstColumn,
                        std::int64_t endColumn) {
    if (!compressed_)
        return true;
    // Callers may ask for more than the picture holds; the excess is cut off here, before the
    // conversions to unsigned below.
    auto clamp = [](std::int64_t v, std::int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    const std::int64_t first = clamp(firstRow, height_), end = clamp(endRow, height_);
    const std::int64_t c0 = clamp(firstColumn, width_), c1 = clamp(endColumn, width_);
    // The codes run in stored order: bottom row first unless top-down.
    const std::int64_t storedFirst = topDown_ ? height_ - end : first;
    // In a top-down picture of height 10, rows [2, 5) from the bottom are stored rows [5, 8).
    const std::int64_t storedEnd = topDown_ ? height_ - first : end;
    return rle_.Prepare(static_cast<std::uint64_t>(storedFirst),
                        static_cast<std::uint64_t>(storedEnd), static_cast<std::uint64_t>(c0),
                        static_cast<std::uint64_t>(c1));
}

bool DibSource::ReadLayout(const DibHeader& header) {
    const std::uint32_t size = header.size;
    std::int64_t width = header.width;
    std::int64_t height = header.height;
    bitCount_ = header.bitCount;
    compression_ = header.compression;
    // The height is 64 bits wide, so -2147483648 negates without overflow and is then refused by
    // the upper limit.
    topDown_ = height < 0;
    if (topDown_)
        height = -height;
    if (width <= 0 || height <= 0 || height > 0x7FFFFFFF)
        return false;
    width_ = static_cast<std::int32_t>(width);
    height_ = static_cast<std::int32_t>(height);

    bool masked = false;
    switch (compression_) {
        case BI_RGB:
            switch (bitCount_) {
                case 1:
                    layout_ = Layout::Index1;
                    break;
                case 2:
                    layout_ = Layout::Index2;
                    break;
                case 4:
                    layout_ = Layout::Index4;
                    break;
                case 8:
                    layout_ = Layout::Index8;
                    break;
                case 16:
                    layout_ = Layout::Masked16;
                    break;
                case 24:
                    layout_ = Layout::Bgr24;
                    break;
                case 32:
                    layout_ = Layout::Bgrx32;
                    break;
                default:
                    return false;
            }
            // Without masks, 16-bit pixels are 5-5-5 and the top bit is ignored. layout_ must be
            // set before SetMasks, which decides by it.
            if (layout_ == Layout::Masked16 && !SetMasks(0x7C00u, 0x03E0u, 0x001Fu))
                return false;
            break;
        case BI_RLE8:
        case BI_RLE4:
            if (bitCount_ != (compression_ == BI_RLE8 ? 8u : 4u))
                return false;
            // RLE4 too: decoded rows hold one byte per pixel, so RowBits gives 8 although
            // bitCount_ stays 4.
            layout_ = Layout::Index8;
            break;
        case BI_BITFIELDS:
        // Both codings are handled alike: red, green and blue masks are used, and alpha plays no
        // part.
        case kAlphaBitfields:
            // Under the 64-byte OS/2 header, 3 means Huffman coding.
            if (size == 64)
                return false;
            if (bitCount_ == 16) {
                layout_ = Layout::Masked16;
            } else if (bitCount_ == 32) {
                layout_ = Layout::Masked32;
            } else {
                return false;
            }
            masked = true;
            break;
        default:
            return false;  // JPEG, PNG, RLE24 and unknown codings
    }
    if (masked && !SetMasks(header.masks[0], header.masks[1], header.masks[2]))
        return false;
    // Five 24-bit pixels take 15 bytes, padded to 16. RowAt uses this for plain rows only.
    stride_ = DibStride(static_cast<std::uint64_t>(width_), BitsOfLayout(layout_));
    return true;
}

std::uint32_t DibSource::RowBits() const {
    return BitsOfLayout(layout_);
}

std::int32_t DibSource::FirstColumn() const {
    // Picture column x is therefore pixel x - FirstColumn() of a row.
    return compressed_ ? static_cast<std::int32_t>(rle_.FirstColumn()) : 0;
}

DibSource::Row DibSource::RowAt(std::int64_t fromBottom) const {
    Row row;
    if (fromBottom < 0 || fromBottom >= height_)
        return row;
    std::uint64_t stored =
        static_cast<std::uint64_t>(topDown_ ? height_ - 1 - fromBottom : fromBottom);
    if (compressed_) {
        // Null for a row that Prepare did not cover, which then counts as having no pixels.
        row.data = rle_.Row(stored);
        row.available = row.data ? static_cast<std::int32_t>(rle_.Columns()) : 0;
        return row;
    }
    std::uint64_t offset = 0;
    // An offset equal to rowBytes_ passes the limit but leaves no byte to read, so it is refused
    // separately.
    if (!CheckedSize(stored, stride_, 0, rowBytes_, &offset) || offset == rowBytes_)
        return row;
    // The last row may be cut short: with stride 16 and 40 bytes, row 2 starts at 32 and keeps 8
    // bytes, or two whole 24-bit pixels.
    std::uint64_t bytes = Min(stride_, rowBytes_ - offset);
    std::uint64_t pixels = bytes * 8u / BitsOfLayout(layout_);
    // The width limit keeps padding from counting as pixels.
    row.available = static_cast<std::int32_t>(Min(pixels, static_cast<std::uint64_t>(width_)));
    if (row.available > 0)
        row.data = reinterpret_cast<const std::uint8_t*>(rows_ + offset);
    return row;
}

void DibSource::RowRgb(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                       std::uint32_t* out) const {
    // x0 counts from the start of the row data, and x0 + count must not exceed the row's
    // `available`.
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t x = static_cast<std::size_t>(x0);
    switch (layout_) {
        // The layout is chosen once, outside the loops. A byte index cannot leave the 256 palette
        // entries.
        case Layout::Index8:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = palette_[row[x + i]];
            return;
        case Layout::Bgr24: {
            const std::uint8_t* p = row + x * 3u;
            for (std::size_t i = 0; i < n; ++i, p += 3)
                out[i] = Bgr(p);
            return;
        }
        // The fourth byte of each pixel is skipped.
        case Layout::Bgrx32: {
            const std::uint8_t* p = row + x * 4u;
            for (std::size_t i = 0; i < n; ++i, p += 4)
                out[i] = Bgr(p);
            return;
        }
        default:
            // Indexes smaller than a byte and masked pixels go through Rgb one at a time.
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = Rgb(row, static_cast<std::int32_t>(x + i));
            }
            return;
    }
}

}  // namespace gdi
