// DIB pixels turned into the values of a device format, a span or a gather
// of columns at a time, and the row kernels of 24-bit rows.
#include "platform/gdi/dib_writer.h"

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
