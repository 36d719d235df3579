// Validation and row access of packed DIBs: header versions, colour tables,
// channel masks, RLE decoding, and the bounds of the memory blocks involved.
#include "platform/gdi/dib_source.h"

#include "platform/kernel/memory_blocks.h"

#include <cstring>
#include <new>

namespace gdi {

namespace {

constexpr DWORD kAlphaBitfields = 6;
constexpr std::uint64_t kMaxRleBytes = std::uint64_t{1} << 28;
constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};

// Bytes readable from `p`: up to the end of its block, or unbounded when it
// lies in none (the caller then owns the memory). `inBlock` says which.
std::uint64_t ReadableFrom(const void* p, bool* inBlock) {
    kernel::BlockExtent extent;
    if (p && kernel::FindBlock(p, &extent)) {
        *inBlock = true;
        return extent.size -
               static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(p) - extent.start);
    }
    *inBlock = false;
    return kUnbounded;
}

// Little-endian fields of a header of which `limit` bytes may be read; bytes
// beyond it read as 0.
class FieldReader {
  public:
    FieldReader(const std::uint8_t* base, std::uint64_t limit) : base_(base), limit_(limit) {}
    std::uint32_t U32(std::uint64_t offset) const {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(Byte(offset + i)) << (8 * i);
        return v;
    }
    std::uint32_t U16(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(Byte(offset)) |
               (static_cast<std::uint32_t>(Byte(offset + 1)) << 8);
    }
    std::uint8_t Byte(std::uint64_t offset) const { return offset < limit_ ? base_[offset] : 0; }
    bool Has(std::uint64_t offset, std::uint64_t bytes) const {
        return offset <= limit_ && bytes <= limit_ - offset;
    }

  private:
    const std::uint8_t* base_;
    std::uint64_t limit_;
};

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
    return 8;
}

}  // namespace

std::uint32_t DibSource::WideChannel(std::uint32_t v, std::uint32_t bits) {
    // round(v * 255 / (2^n - 1)); the quotient never falls on a half because
    // 2^n - 1 is odd and 510 v is even.
    std::uint64_t max = (std::uint64_t{1} << bits) - 1u;
    return static_cast<std::uint32_t>((std::uint64_t{v} * 510u + max) / (2u * max));
}

bool DibSource::SetChannel(std::uint32_t mask, Channel* c) {
    c->mask = mask;
    c->shift = 0;
    c->bits = 0;
    if (mask == 0) {
        c->table[0] = 0;
        return true;
    }
    std::uint32_t shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    std::uint64_t run = std::uint64_t{mask} >> shift;
    if ((run & (run + 1u)) != 0)
        return false;  // not one contiguous run of bits
    std::uint32_t bits = 0;
    while ((run >> bits) & 1u)
        ++bits;
    c->shift = shift;
    c->bits = bits;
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
        red &= 0xFFFFu;
        green &= 0xFFFFu;
        blue &= 0xFFFFu;
    }
    if (layout_ == Layout::Masked32 && red == 0xFF0000u && green == 0xFF00u && blue == 0xFFu) {
        layout_ = Layout::Bgrx32;
        return true;
    }
    return SetChannel(red, &red_) && SetChannel(green, &green_) && SetChannel(blue, &blue_);
}

bool DibSource::Open(const BITMAPINFO* info, const void* bits, UINT usage) {
    width_ = 0;
    height_ = 0;
    rows_ = 0;
    rowBytes_ = 0;
    rle_.reset();
    std::memset(palette_, 0, sizeof palette_);
    if (!info || !bits || usage != DIB_RGB_COLORS)
        return false;

    bool headerInBlock = false;
    std::uint64_t headerBytes = ReadableFrom(info, &headerInBlock);
    const auto* header = reinterpret_cast<const std::uint8_t*>(info);
    if (!ReadLayout(header, headerBytes))
        return false;

    bool bitsInBlock = false;
    std::uint64_t readable = ReadableFrom(bits, &bitsInBlock);
    // Rows computed from a header in a block but lying outside every block
    // are not there.
    if (!bitsInBlock && headerInBlock)
        readable = 0;
    const auto* data = static_cast<const std::uint8_t*>(bits);
    if (readable == 0)
        return true;  // a picture without rows: nothing to draw
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        if (readable == kUnbounded) {
            // Trusted data: as long as biSizeImage says.
            readable = FieldReader(header, headerBytes).U32(20);
            if (readable == 0)
                return false;
        }
        return DecodeRle(data, readable);
    }
    if (readable == kUnbounded) {
        // Trusted rows: as many as the header describes.
        std::uint64_t h = static_cast<std::uint64_t>(height_);
        if (stride_ > (std::uint64_t{1} << 62) / h)
            return false;
        readable = stride_ * h;
    }
    rows_ = reinterpret_cast<std::uintptr_t>(data);
    rowBytes_ = readable;
    return true;
}

bool DibSource::ReadLayout(const std::uint8_t* info, std::uint64_t headerBytes) {
    FieldReader block(info, headerBytes);
    std::uint32_t size = block.U32(0);
    if (size != 12 && (size < 16 || size > 0xFFFFu))
        return false;
    // Fields beyond the header's own length read as 0.
    FieldReader header(info, Min(size, headerBytes));

    std::int64_t width, height;
    std::uint32_t clrUsed = 0;
    std::uint32_t entryBytes = 4;
    if (size == 12) {
        width = header.U16(4);
        height = header.U16(6);
        bitCount_ = header.U16(10);
        compression_ = BI_RGB;
        entryBytes = 3;
    } else {
        width = static_cast<std::int32_t>(header.U32(4));
        height = static_cast<std::int32_t>(header.U32(8));
        bitCount_ = header.U16(14);
        compression_ = header.U32(16);
        clrUsed = header.U32(32);
    }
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
            if (layout_ == Layout::Masked16 && !SetMasks(0x7C00u, 0x03E0u, 0x001Fu))
                return false;
            break;
        case BI_RLE8:
        case BI_RLE4:
            if (bitCount_ != (compression_ == BI_RLE8 ? 8u : 4u))
                return false;
            layout_ = Layout::Index8;
            break;
        case BI_BITFIELDS:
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
    if (masked) {
        // The masks sit inside headers of 52 bytes and more, else right after
        // the header.
        const FieldReader& from = size >= 52 ? header : block;
        std::uint64_t at = size >= 52 ? 40 : size;
        if (!SetMasks(from.U32(at), from.U32(at + 4), from.U32(at + 8)))
            return false;
    }

    std::uint64_t bpp = BitsOfLayout(layout_);
    stride_ = ((static_cast<std::uint64_t>(width_) * bpp + 31u) & ~std::uint64_t{31}) / 8u;

    if (bitCount_ <= 8) {
        std::uint32_t count = 1u << bitCount_;
        if (size != 12 && clrUsed != 0 && clrUsed < count)
            count = clrUsed;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t at = std::uint64_t{size} + std::uint64_t{i} * entryBytes;
            if (!block.Has(at, entryBytes))
                break;  // the rest stays black
            palette_[i] = block.Byte(at) | (static_cast<std::uint32_t>(block.Byte(at + 1)) << 8) |
                          (static_cast<std::uint32_t>(block.Byte(at + 2)) << 16);
        }
    }
    return true;
}

bool DibSource::DecodeRle(const std::uint8_t* data, std::uint64_t bytes) {
    std::uint64_t w = static_cast<std::uint64_t>(width_);
    std::uint64_t h = static_cast<std::uint64_t>(height_);
    if (w > kMaxRleBytes / h)
        return false;
    std::uint64_t total = w * h;
    rle_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(total)]);
    if (!rle_)
        return false;
    std::uint8_t* out = rle_.get();
    std::memset(out, 0, static_cast<std::size_t>(total));
    stride_ = w;
    rows_ = reinterpret_cast<std::uintptr_t>(out);
    rowBytes_ = total;

    const bool four = compression_ == BI_RLE4;
    std::uint64_t pos = 0, x = 0, y = 0;
    auto next = [&](std::uint32_t* v) {
        if (pos >= bytes)
            return false;
        *v = data[pos++];
        return true;
    };
    // Every run checks that it stays inside the row; one that would not
    // ends the decoding, as does running out of data.
    while (y < h) {
        std::uint32_t count, code;
        if (!next(&count) || !next(&code))
            break;
        if (count > 0) {
            // Writers commonly encode each row out to its padded length:
            // pixels past the right edge are dropped, never wrapped.
            std::uint8_t* p = out + y * w;
            for (std::uint32_t i = 0; i < count && x + i < w; ++i) {
                p[x + i] = four ? static_cast<std::uint8_t>((i & 1u) ? (code & 0xFu) : (code >> 4))
                                : static_cast<std::uint8_t>(code);
            }
            x = Min(x + count, w);
            continue;
        }
        if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            break;
        } else if (code == 2) {  // delta
            std::uint32_t dx, dy;
            if (!next(&dx) || !next(&dy))
                break;
            if (x + dx > w || y + dy >= h)
                break;
            x += dx;
            y += dy;
        } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
            std::uint64_t dataBytes = four ? (code + 1u) / 2u : code;
            if (dataBytes > bytes - pos)
                break;
            std::uint8_t* p = out + y * w;
            for (std::uint32_t i = 0; i < code && x + i < w; ++i) {
                std::uint8_t b = data[pos + (four ? i / 2u : i)];
                p[x + i] = four ? static_cast<std::uint8_t>((i & 1u) ? (b & 0xFu) : (b >> 4)) : b;
            }
            pos += dataBytes + (dataBytes & 1u);
            x = Min(x + code, w);
        }
    }
    return true;
}

std::uint32_t DibSource::RowBits() const {
    return BitsOfLayout(layout_);
}

DibSource::Row DibSource::RowAt(std::int64_t fromBottom) const {
    Row row;
    if (fromBottom < 0 || fromBottom >= height_)
        return row;
    std::uint64_t stored =
        static_cast<std::uint64_t>(topDown_ ? height_ - 1 - fromBottom : fromBottom);
    std::uint64_t offset = stored * stride_;
    if (offset >= rowBytes_)
        return row;
    std::uint64_t bytes = Min(stride_, rowBytes_ - offset);
    std::uint64_t pixels = bytes * 8u / BitsOfLayout(layout_);
    row.available = static_cast<std::int32_t>(Min(pixels, static_cast<std::uint64_t>(width_)));
    if (row.available > 0)
        row.data = reinterpret_cast<const std::uint8_t*>(rows_ + offset);
    return row;
}

void DibSource::RowRgb(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                       std::uint32_t* out) const {
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t x = static_cast<std::size_t>(x0);
    switch (layout_) {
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
        case Layout::Bgrx32: {
            const std::uint8_t* p = row + x * 4u;
            for (std::size_t i = 0; i < n; ++i, p += 4)
                out[i] = Bgr(p);
            return;
        }
        default:
            for (std::size_t i = 0; i < n; ++i) {
                out[i] = Rgb(row, static_cast<std::int32_t>(x + i));
            }
            return;
    }
}

}  // namespace gdi
