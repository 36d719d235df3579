// Validation and row access of packed DIBs: header versions, colour tables,
// channel masks, and the bounds of the memory blocks involved.
#include "platform/gdi/dib_source.h"

#include "platform/gdi/checked_size.h"
#include "platform/gdi/dib_header.h"
#include "platform/kernel/memory_blocks.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#define PIXMEND_X86_SHUFFLES 1
#endif

namespace gdi {

namespace {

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
    compressed_ = false;
    rle_.Reset(nullptr, 0, false, 0, 0);
    std::memset(palette_, 0, sizeof palette_);
    if (!info || !bits || usage != DIB_RGB_COLORS)
        return false;

    const std::uint64_t headerBytes = kernel::BlockRoom(info);
    DibHeader header;
    if (!ReadDibHeader(info, headerBytes, &header) || !ReadLayout(header))
        return false;
    if (bitCount_ <= 8) {
        std::uint32_t count = 1u << bitCount_;
        if (header.size != 12 && header.clrUsed != 0 && header.clrUsed < count)
            count = header.clrUsed;
        ReadColorTable(info, headerBytes, header, count, palette_);  // the rest stays black
    }

    // Rows outside every block are not there.
    const std::uint64_t readable = kernel::BlockRoom(bits);
    const auto* data = static_cast<const std::uint8_t*>(bits);
    if (readable == 0)
        return true;  // a picture without rows: nothing to draw
    if (compression_ == BI_RLE8 || compression_ == BI_RLE4) {
        compressed_ = true;
        rle_.Reset(data, readable, compression_ == BI_RLE4, static_cast<std::uint64_t>(width_),
                   static_cast<std::uint64_t>(height_));
        return true;
    }
    rows_ = reinterpret_cast<std::uintptr_t>(data);
    rowBytes_ = readable;
    return true;
}

bool DibSource::Prepare(std::int64_t firstRow, std::int64_t endRow, std::int64_t firstColumn,
                        std::int64_t endColumn) {
    if (!compressed_)
        return true;
    auto clamp = [](std::int64_t v, std::int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    const std::int64_t first = clamp(firstRow, height_), end = clamp(endRow, height_);
    const std::int64_t c0 = clamp(firstColumn, width_), c1 = clamp(endColumn, width_);
    // The codes run in stored order: bottom row first unless top-down.
    const std::int64_t storedFirst = topDown_ ? height_ - end : first;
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
    if (masked && !SetMasks(header.masks[0], header.masks[1], header.masks[2]))
        return false;
    stride_ = DibStride(static_cast<std::uint64_t>(width_), BitsOfLayout(layout_));
    return true;
}

std::uint32_t DibSource::RowBits() const {
    return BitsOfLayout(layout_);
}

std::int32_t DibSource::FirstColumn() const {
    return compressed_ ? static_cast<std::int32_t>(rle_.FirstColumn()) : 0;
}

DibSource::Row DibSource::RowAt(std::int64_t fromBottom) const {
    Row row;
    if (fromBottom < 0 || fromBottom >= height_)
        return row;
    std::uint64_t stored =
        static_cast<std::uint64_t>(topDown_ ? height_ - 1 - fromBottom : fromBottom);
    if (compressed_) {
        row.data = rle_.Row(stored);
        row.available = row.data ? static_cast<std::int32_t>(rle_.Columns()) : 0;
        return row;
    }
    std::uint64_t offset = 0;
    if (!CheckedSize(stored, stride_, 0, rowBytes_, &offset) || offset == rowBytes_)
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

namespace {

void PutWord(std::uint8_t* dst, std::size_t i, std::uint32_t v) {
    std::memcpy(dst + i * 4u, &v, 4);
}

// B, G, R of a pixel whose next byte may be read too (little-endian).
std::uint32_t Load3(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
}

// Rgb16 keeps each channel v as (v & 0xF8) | (v >> 5).
std::uint32_t Reduce16(std::uint32_t rgb) {
    std::uint32_t v = rgb & 0xF8F8F8u;
    return 0xFF000000u | v | ((v >> 5) & 0x070707u);
}

COLORREF ToColorref(std::uint32_t rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

}  // namespace

namespace {

void ExpandScalar(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    for (std::size_t i = 0; i < count; ++i)
        PutWord(dst, i, 0xFF000000u | DibSource::Bgr(src + i * 3u));
}

void PackScalar(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    for (std::size_t i = 0; i < count; ++i) {
        dst[i * 3u] = src[i * 4u];
        dst[i * 3u + 1u] = src[i * 4u + 1u];
        dst[i * 3u + 2u] = src[i * 4u + 2u];
    }
}

#if defined(PIXMEND_X86_SHUFFLES)
// Sixteen pixels a step: three 16-byte loads of triples, four stores of
// words (and back), so no load or store reaches past the row.
// Streamed: dst is 16-byte aligned and the stores bypass the cache.
template <bool Streamed>
__attribute__((target("ssse3"))) void ExpandSsse3(const std::uint8_t* src, std::size_t count,
                                                  std::uint8_t* dst) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const std::uint8_t* p = src + i * 3u;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i v0 = a;
        __m128i v1 = _mm_alignr_epi8(b, a, 12);
        __m128i v2 = _mm_alignr_epi8(c, b, 8);
        __m128i v3 = _mm_srli_si128(c, 4);
        auto* q = reinterpret_cast<__m128i*>(dst + i * 4u);
        auto put = [](__m128i* at, __m128i v) {
            if constexpr (Streamed) {
                _mm_stream_si128(at, v);
            } else {
                _mm_storeu_si128(at, v);
            }
        };
        put(q, _mm_or_si128(_mm_shuffle_epi8(v0, spread), alpha));
        put(q + 1, _mm_or_si128(_mm_shuffle_epi8(v1, spread), alpha));
        put(q + 2, _mm_or_si128(_mm_shuffle_epi8(v2, spread), alpha));
        put(q + 3, _mm_or_si128(_mm_shuffle_epi8(v3, spread), alpha));
    }
    ExpandScalar(src + i * 3u, count - i, dst + i * 4u);
}

__attribute__((target("ssse3"))) void PackSsse3(const std::uint8_t* src, std::size_t count,
                                                std::uint8_t* dst) {
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const auto* p = reinterpret_cast<const __m128i*>(src + i * 4u);
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(p), gather);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), gather);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), gather);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), gather);
        auto* q = reinterpret_cast<__m128i*>(dst + i * 3u);
        _mm_storeu_si128(q, _mm_or_si128(w0, _mm_slli_si128(w1, 12)));
        _mm_storeu_si128(q + 1, _mm_or_si128(_mm_srli_si128(w1, 4), _mm_slli_si128(w2, 8)));
        _mm_storeu_si128(q + 2, _mm_or_si128(_mm_srli_si128(w2, 8), _mm_slli_si128(w3, 4)));
    }
    PackScalar(src + i * 4u, count - i, dst + i * 3u);
}
#endif

using RowKernel = void (*)(const std::uint8_t*, std::size_t, std::uint8_t*);

RowKernel ChooseExpand() {
#if defined(PIXMEND_X86_SHUFFLES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        return ExpandSsse3<false>;
#endif
    return ExpandScalar;
}

// Null where the machine has no streaming shuffle.
RowKernel ChooseExpandStreamed() {
#if defined(PIXMEND_X86_SHUFFLES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        return ExpandSsse3<true>;
#endif
    return nullptr;
}

RowKernel ChoosePack() {
#if defined(PIXMEND_X86_SHUFFLES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        return PackSsse3;
#endif
    return PackScalar;
}

}  // namespace

void ExpandBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    static const RowKernel kernel = ChooseExpand();
    kernel(src, count, dst);
}

void PackBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    static const RowKernel kernel = ChoosePack();
    kernel(src, count, dst);
}

DibWriter::DibWriter(const DibSource& source, PixelFormat target)
    : source_(source),
      format_(target),
      mode_(target == PixelFormat::Rgb16 ? Mode::Wide16
            : IsWide(target)             ? Mode::Wide
                                         : Mode::Byte) {
    if (source.Indexed()) {
        for (std::size_t i = 0; i < 256; ++i)
            lut_[i] = Encode(source.Palette()[i]);
    } else if (mode_ == Mode::Byte) {
        cacheKeys_.reset(new (std::nothrow) std::uint32_t[kCacheSize]());
        cacheValues_.reset(new (std::nothrow) std::uint32_t[kCacheSize]);
        if (!cacheValues_)
            cacheKeys_.reset();
    }
}

std::uint32_t DibWriter::Encode(std::uint32_t rgb) const {
    rgb &= 0xFFFFFFu;
    switch (mode_) {
        case Mode::Wide:
            return 0xFF000000u | rgb;
        case Mode::Wide16:
            return Reduce16(rgb);
        case Mode::Byte:
            break;
    }
    return EncodeColor(format_, ToColorref(rgb));
}

std::uint32_t DibWriter::EncodeCached(std::uint32_t rgb) const {
    if (!cacheKeys_)
        return Encode(rgb);
    std::size_t slot = static_cast<std::size_t>((rgb * 2654435761u) >> 20) & (kCacheSize - 1u);
    std::uint32_t key = rgb | 0x01000000u;
    if (cacheKeys_[slot] != key) {
        cacheKeys_[slot] = key;
        cacheValues_[slot] = Encode(rgb);
    }
    return cacheValues_[slot];
}

void DibWriter::StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count,
                            bool fence) {
    StreamBytes(dst, reinterpret_cast<const std::uint8_t*>(src), count * 4u, fence);
}

void DibWriter::StreamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

void DibWriter::StreamBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                            bool fence) {
    std::size_t i = 0;
#if defined(__SSE2__)
    std::size_t head = (16u - (reinterpret_cast<std::uintptr_t>(dst) & 15u)) & 15u;
    if (count >= head + 16u) {
        std::memcpy(dst, src, head);
        for (i = head; i + 16u <= count; i += 16u) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), v);
        }
        if (fence)
            _mm_sfence();
    }
#endif
    if (i < count)
        std::memcpy(dst + i, src + i, count - i);
}

void DibWriter::Store(std::uint8_t* dst, std::size_t i, std::uint32_t stored) const {
    if (mode_ == Mode::Byte) {
        dst[i] = static_cast<std::uint8_t>(stored);
    } else {
        PutWord(dst, i, stored);
    }
}

template <typename Read>
void DibWriter::WriteDirect(Read read, std::int32_t count, std::uint8_t* dst) const {
    std::size_t n = static_cast<std::size_t>(count);
    switch (mode_) {
        case Mode::Wide: {
            std::size_t i = 0;
            for (; i + 2u <= n; i += 2u) {
                std::uint64_t v =
                    (0xFF000000u | read(i)) | (std::uint64_t{0xFF000000u | read(i + 1u)} << 32);
                std::memcpy(dst + i * 4u, &v, 8);
            }
            if (i < n)
                PutWord(dst, i, 0xFF000000u | read(i));
            return;
        }
        case Mode::Wide16:
            for (std::size_t i = 0; i < n; ++i)
                PutWord(dst, i, Reduce16(read(i)));
            return;
        case Mode::Byte:
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>(EncodeCached(read(i)));
            return;
    }
}

template <typename Read>
void DibWriter::WriteIndexed(Read read, std::int32_t count, std::uint8_t* dst) const {
    std::size_t n = static_cast<std::size_t>(count);
    if (mode_ == Mode::Byte) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(lut_[read(i)]);
        return;
    }
    // Two words per store: the stores, not the table reads, bound the loop.
    std::size_t i = 0;
    for (; i + 4u <= n; i += 4u) {
        std::uint64_t lo = lut_[read(i)] | (std::uint64_t{lut_[read(i + 1u)]} << 32);
        std::uint64_t hi = lut_[read(i + 2u)] | (std::uint64_t{lut_[read(i + 3u)]} << 32);
        std::memcpy(dst + i * 4u, &lo, 8);
        std::memcpy(dst + i * 4u + 8u, &hi, 8);
    }
    for (; i < n; ++i)
        PutWord(dst, i, lut_[read(i)]);
}

void DibWriter::Span(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                     std::uint8_t* dst) const {
    const std::size_t x = static_cast<std::size_t>(x0);
    const DibSource& s = source_;
    switch (s.GetLayout()) {
        case DibSource::Layout::Index8: {
            const std::uint8_t* p = row + x;
            WriteIndexed([p](std::size_t i) { return p[i]; }, count, dst);
            return;
        }
        case DibSource::Layout::Bgr24: {
            const std::uint8_t* p = row + x * 3u;
            if (mode_ == Mode::Wide) {
                if (count > 0)
                    ExpandBgr24(p, static_cast<std::size_t>(count), dst);
                return;
            }
            // One 4-byte load per pixel; its fourth byte belongs to the next
            // pixel, so the last one is read byte by byte.
            if (count > 1)
                WriteDirect([p](std::size_t i) { return Load3(p + i * 3u); }, count - 1, dst);
            if (count > 0) {
                std::size_t last = static_cast<std::size_t>(count - 1);
                WriteDirect([p, last](std::size_t) { return DibSource::Bgr(p + last * 3u); }, 1,
                            dst + last * (mode_ == Mode::Byte ? 1u : 4u));
            }
            return;
        }
        case DibSource::Layout::Bgrx32: {
            const std::uint8_t* p = row + x * 4u;
            WriteDirect([p](std::size_t i) { return DibSource::Bgr(p + i * 4u); }, count, dst);
            return;
        }
        default:
            break;
    }
    auto at = [x](std::size_t i) { return static_cast<std::int32_t>(x + i); };
    if (s.Indexed()) {
        WriteIndexed([&](std::size_t i) { return s.Value(row, at(i)) & 0xFFu; }, count, dst);
    } else {
        WriteDirect([&](std::size_t i) { return s.Value(row, at(i)); }, count, dst);
    }
}

bool DibWriter::SpanStream(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                           std::uint8_t* dst) const {
#if defined(__SSE2__)
    const DibSource::Layout layout = source_.GetLayout();
    if (mode_ != Mode::Wide || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
    static const RowKernel expand = ChooseExpandStreamed();
    if (layout == DibSource::Layout::Bgr24 ? !expand : layout != DibSource::Layout::Index8)
        return false;
    // Ordinary stores up to the first 16-byte boundary and after the last.
    const std::size_t n = static_cast<std::size_t>(count);
    std::size_t head = (16u - reinterpret_cast<std::uintptr_t>(dst) % 16u) % 16u / 4u;
    if (head > n)
        head = n;
    if (head > 0)
        Span(row, x0, static_cast<std::int32_t>(head), dst);
    const std::size_t x = static_cast<std::size_t>(x0) + head;
    const std::size_t body = (n - head) & ~std::size_t{3};
    std::uint8_t* out = dst + head * 4u;
    if (layout == DibSource::Layout::Bgr24) {
        // The kernel's own tail stores are ordinary ones: whole groups only.
        const std::size_t groups = body & ~std::size_t{15};
        expand(row + x * 3u, groups, out);
        for (std::size_t i = groups; i < body; i += 4u) {
            const std::uint8_t* p = row + (x + i) * 3u;
            __m128i v = _mm_setr_epi32(static_cast<int>(0xFF000000u | DibSource::Bgr(p)),
                                       static_cast<int>(0xFF000000u | DibSource::Bgr(p + 3)),
                                       static_cast<int>(0xFF000000u | DibSource::Bgr(p + 6)),
                                       static_cast<int>(0xFF000000u | DibSource::Bgr(p + 9)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i * 4u), v);
        }
    } else {
        const std::uint8_t* p = row + x;
        for (std::size_t i = 0; i < body; i += 4u) {
            __m128i v = _mm_setr_epi32(
                static_cast<int>(lut_[p[i]]), static_cast<int>(lut_[p[i + 1u]]),
                static_cast<int>(lut_[p[i + 2u]]), static_cast<int>(lut_[p[i + 3u]]));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i * 4u), v);
        }
    }
    if (head + body < n) {
        Span(row, static_cast<std::int32_t>(x + body), static_cast<std::int32_t>(n - head - body),
             out + body * 4u);
    }
    return true;
#else
    (void)row;
    (void)x0;
    (void)count;
    (void)dst;
    return false;
#endif
}

bool DibWriter::GatherStream(const std::uint8_t* row, std::int32_t available,
                             const std::int32_t* cols, std::int32_t count,
                             std::uint8_t* dst) const {
#if defined(__SSE2__)
    const DibSource::Layout layout = source_.GetLayout();
    if (mode_ != Mode::Wide || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(count);
    auto col = [cols](std::size_t i) { return static_cast<std::size_t>(cols[i]); };
    if (layout == DibSource::Layout::Bgr24) {
        // 4-byte loads: every column must lie below the last, and the columns
        // run one way, so the ends bound them.
        const std::size_t wide = static_cast<std::size_t>(available) - 1u;
        if (col(0) >= wide || col(n - 1u) >= wide)
            return false;
    } else if (layout != DibSource::Layout::Index8) {
        return false;
    }
    std::size_t head = (16u - reinterpret_cast<std::uintptr_t>(dst) % 16u) % 16u / 4u;
    if (head > n)
        head = n;
    if (head > 0)
        Gather(row, available, cols, static_cast<std::int32_t>(head), dst);
    const std::size_t body = (n - head) & ~std::size_t{3};
    const std::int32_t* c = cols + head;
    std::uint8_t* out = dst + head * 4u;
    if (layout == DibSource::Layout::Bgr24) {
        auto at = [row, c](std::size_t i) {
            std::uint32_t v;
            std::memcpy(&v, row + static_cast<std::size_t>(c[i]) * 3u, 4);
            return static_cast<int>(v | 0xFF000000u);
        };
        for (std::size_t i = 0; i < body; i += 4u) {
            __m128i v = _mm_setr_epi32(at(i), at(i + 1u), at(i + 2u), at(i + 3u));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i * 4u), v);
        }
    } else {
        auto at = [this, row, c](std::size_t i) {
            return static_cast<int>(lut_[row[static_cast<std::size_t>(c[i])]]);
        };
        for (std::size_t i = 0; i < body; i += 4u) {
            __m128i v = _mm_setr_epi32(at(i), at(i + 1u), at(i + 2u), at(i + 3u));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i * 4u), v);
        }
    }
    if (head + body < n) {
        Gather(row, available, c + body, static_cast<std::int32_t>(n - head - body),
               out + body * 4u);
    }
    return true;
#else
    (void)row;
    (void)available;
    (void)cols;
    (void)count;
    (void)dst;
    return false;
#endif
}

void DibWriter::Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                       std::int32_t count, std::uint8_t* dst) const {
    const DibSource& s = source_;
    auto col = [cols](std::size_t i) { return static_cast<std::size_t>(cols[i]); };
    switch (s.GetLayout()) {
        case DibSource::Layout::Index8:
            WriteIndexed([&](std::size_t i) { return row[col(i)]; }, count, dst);
            return;
        case DibSource::Layout::Bgr24: {
            const std::size_t wide =
                static_cast<std::size_t>(available) - 1u;  // 4-byte loads below
            if (mode_ == Mode::Wide && count > 0 && col(0) < wide &&
                col(static_cast<std::size_t>(count - 1)) < wide) {
                // Columns run one way, so every one lies below the ends; the
                // fourth byte loaded is overwritten by the 0xFF on top.
                WriteDirect(
                    [&](std::size_t i) {
                        std::uint32_t v;
                        std::memcpy(&v, row + col(i) * 3u, 4);
                        return v;
                    },
                    count, dst);
                return;
            }
            WriteDirect(
                [&](std::size_t i) {
                    std::size_t c = col(i);
                    return c < wide ? Load3(row + c * 3u) : DibSource::Bgr(row + c * 3u);
                },
                count, dst);
            return;
        }
        case DibSource::Layout::Bgrx32:
            WriteDirect([&](std::size_t i) { return DibSource::Bgr(row + col(i) * 4u); }, count,
                        dst);
            return;
        default:
            break;
    }
    if (s.Indexed()) {
        WriteIndexed([&](std::size_t i) { return s.Value(row, cols[i]) & 0xFFu; }, count, dst);
    } else {
        WriteDirect([&](std::size_t i) { return s.Value(row, cols[i]); }, count, dst);
    }
}

}  // namespace gdi
