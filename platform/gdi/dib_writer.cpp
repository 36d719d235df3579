// DIB pixels turned into the values of a device format, a span or a gather
// of columns at a time, and the row kernels of 24-bit rows.
#include "platform/gdi/dib_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <smmintrin.h>
#include <tmmintrin.h>
// Set on x86-64 builds, whatever instruction set the compiler targets; the kernels it enables
// still need a CPU check at run time, which the Choose functions make.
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
    // The caller must make sure of p[3]: on the last pixel of a row it may lie past the buffer,
    // which is why Span and Gather read that pixel with DibSource::Bgr.
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
}

// Rgb16 keeps each channel v as (v & 0xF8) | (v >> 5).
std::uint32_t Reduce16(std::uint32_t rgb) {
    // The second mask drops bits that the shift carries over from the channel above. A channel of
    // 0x84 keeps 0x80 and gains 0x80 >> 5 = 4, giving 0x84 back; 0x12 becomes 0x10.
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

#if defined(__SSE2__)
// One 16-byte store, through the cache or bypassing it (dst 16-byte aligned).
template <bool Streamed>
void Put16(std::uint8_t* at, __m128i v) {
    // _mm_stream_si128 faults on an address that is not 16-byte aligned, so the Streamed form may
    // only be used after an alignment step such as InGroups.
    if constexpr (Streamed) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
    }
}

#endif

#if defined(PIXMEND_X86_SHUFFLES)
// Sixteen pixels a step: three 16-byte loads of triples, four stores of
// words (and back), so no load or store reaches past the row.
// Streamed: dst is 16-byte aligned and the stores bypass the cache.
template <bool Streamed>
__attribute__((target("ssse3"))) void ExpandSsse3(const std::uint8_t* src, std::size_t count,
                                                  std::uint8_t* dst) {
    // Each shuffle picks four triples and leaves a zero where the index is -1; the OR with alpha
    // then puts 0xFF there.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const std::uint8_t* p = src + i * 3u;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        __m128i v0 = a;
        // Four pixels take 12 bytes, so the four groups start at bytes 0, 12, 24 and 36 of the 48.
        // alignr joins two loads to get bytes 12 to 27 from a and b, and bytes 24 to 39 from b and
        // c. v3 comes from c alone, shifted down by 4, as c starts at byte 32.
        __m128i v1 = _mm_alignr_epi8(b, a, 12);
        __m128i v2 = _mm_alignr_epi8(c, b, 8);
        __m128i v3 = _mm_srli_si128(c, 4);
        std::uint8_t* q = dst + i * 4u;
        Put16<Streamed>(q, _mm_or_si128(_mm_shuffle_epi8(v0, spread), alpha));
        Put16<Streamed>(q + 16, _mm_or_si128(_mm_shuffle_epi8(v1, spread), alpha));
        Put16<Streamed>(q + 32, _mm_or_si128(_mm_shuffle_epi8(v2, spread), alpha));
        Put16<Streamed>(q + 48, _mm_or_si128(_mm_shuffle_epi8(v3, spread), alpha));
    }
    // The 0 to 15 pixels left go through plain stores even when Streamed, so a caller that wants
    // only streamed output passes a multiple of 16.
    ExpandScalar(src + i * 3u, count - i, dst + i * 4u);
}

__attribute__((target("ssse3"))) void PackSsse3(const std::uint8_t* src, std::size_t count,
                                                std::uint8_t* dst) {
    // Squeezes four words to 12 bytes at the bottom of the register and zeroes the top 4, so that
    // the ORs below can join neighbours.
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const auto* p = reinterpret_cast<const __m128i*>(src + i * 4u);
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(p), gather);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), gather);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), gather);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), gather);
        auto* q = reinterpret_cast<__m128i*>(dst + i * 3u);
        // The four 12-byte pieces fill three whole stores: w0 with the first 4 bytes of w1, the
        // other 8 of w1 with the first 8 of w2, and the last 4 of w2 with w3. Giving each piece
        // its own 16-byte store would run 4 bytes past the row at the end.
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
    // __builtin_cpu_supports reads data that this call fills in; it matters when the check runs
    // during static initialisation and does no harm later.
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
    // There is no scalar fallback here: SpanWide takes null as the sign to decline 24-bit rows.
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

// The source must already be open, because its palette is converted here. An indexed source then
// needs only table reads, for wide and byte targets alike. A direct-colour source going to a byte
// format gets a cache of recent colours; for a wide format neither is set up, since Encode is then
// a few bit operations.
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
        // Keys start as zeros, and the values are read only after a key match. If either array is
        // missing, cacheKeys_ ends up null and EncodeCached falls back to Encode.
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
    // The low 32 bits of the product are shifted down by 20, leaving 12 bits, and the mask, which
    // needs kCacheSize to be a power of two, keeps the slot inside the table. One slot holds one
    // colour, so colours that collide overwrite each other and are encoded again.
    std::size_t slot = static_cast<std::size_t>((rgb * 2654435761u) >> 20) & (kCacheSize - 1u);
    // Bit 24 lies above the colour, so the key of black is 0x01000000 and not the 0 of an unused
    // slot.
    std::uint32_t key = rgb | 0x01000000u;
    if (cacheKeys_[slot] != key) {
        // The method is const but writes to the cache, so one writer must not serve two threads at
        // once when it turns direct colours into a byte format.
        cacheKeys_[slot] = key;
        cacheValues_[slot] = Encode(rgb);
    }
    return cacheValues_[slot];
}

void DibWriter::StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count) {
    StreamBytes(dst, reinterpret_cast<const std::uint8_t*>(src), count * 4u, false);
}

void DibWriter::StreamFence() {
#if defined(__SSE2__)
    // Streamed stores are weakly ordered; without the fence another thread told that the pixels
    // are ready could still see old ones. Builds without SSE2 copy with memcpy and need nothing
    // here.
    _mm_sfence();
#endif
}

void DibWriter::StreamBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                            bool fence) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Bytes up to the next 16-byte boundary: an address ending in 5 gives 11, an aligned one 16 &
    // 15 = 0.
    std::size_t head = (16u - (reinterpret_cast<std::uintptr_t>(dst) & 15u)) & 15u;
    // Streaming needs room for at least one whole 16-byte store, otherwise i stays 0 and the
    // memcpy at the end takes everything. For head 11 and count 40, bytes 0 to 10 are copied, 11
    // to 26 streamed and 27 to 39 copied.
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
                // Pixel i goes to the low half, which little-endian storage puts first. The OR
                // replaces the whole top byte, so in this mode read may leave anything there;
                // Gather relies on this and hands over four raw bytes.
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
        // read must return a value below 256, the size of lut_; the callers pass bytes or mask
        // with 0xFF.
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
    // row is the start of the source row and x0 picks the pixel in it, but dst is where pixel x0
    // goes, not the start of the target row.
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
            // With 5 pixels the first 4 are loaded from bytes 0, 3, 6 and 9, each touching one
            // byte more, and the last is read from bytes 12, 13 and 14 alone. Its target is offset
            // by 4 bytes per pixel, or by 1 in Byte mode.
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

namespace {

#if defined(__SSE2__)
// Splits count words of wide storage at dst into a head up to the first
// 16-byte boundary, whole groups of `group` words from there and a tail:
// rest(first, n) writes the head and the tail, groups(first, n) the groups.
template <std::size_t Group, typename Groups, typename Rest>
void InGroups(std::size_t count, std::uint8_t* dst, Groups groups, Rest rest) {
    // dst must be 4-byte aligned: then whole words reach the boundary, 3 of them from an address
    // ending in 4. With another alignment the groups would start off the boundary and a streamed
    // store there would fault.
    std::size_t head = (16u - reinterpret_cast<std::uintptr_t>(dst) % 16u) % 16u / 4u;
    if (head > count)
        head = count;
    if (head > 0)
        rest(0, head);
    // For count 20, head 3 and groups of 8, body is 17 / 8 * 8 = 16 and one word is left for the
    // tail. A part that is empty gets no call.
    const std::size_t body = (count - head) / Group * Group;
    if (body > 0)
        groups(head, body);
    if (head + body < count)
        rest(head + body, count - head - body);
}
#endif

#if defined(PIXMEND_X86_SHUFFLES)
// Pixels 0, 2, ..., 2 * (groups * 8 - 1) of 24-bit src into words, eight a
// step from 48 bytes: three loads and no load reaching past them.
template <bool Streamed>
__attribute__((target("ssse3"))) void HalveSsse3(const std::uint8_t* src, const std::uint8_t* next,
                                                 std::size_t groups, std::uint8_t* dst) {
    // Pixels 0, 2, 4 of a 16-byte load, and pixel 6 at byte 10 of the load
    // eight bytes on.
    const __m128i low = _mm_setr_epi8(0, 1, 2, -1, 6, 7, 8, -1, 12, 13, 14, -1, -1, -1, -1, -1);
    // Pixel 6 begins at byte 18, past the end of a 16-byte load from 0; in the load from byte 8 it
    // sits at byte 10.
    const __m128i high =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* p = src + g * 48u;
        __builtin_prefetch(next + g * 48u);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i ab = _mm_alignr_epi8(b, a, 8);  // bytes 8 .. 23
        const __m128i bc = _mm_alignr_epi8(c, b, 8);  // bytes 24 .. 39
        const __m128i w0 = _mm_or_si128(_mm_shuffle_epi8(a, low), _mm_shuffle_epi8(ab, high));
        // The second four repeat the pattern 24 bytes on: bc starts at pixel 8 and yields pixels
        // 8, 10 and 12, and pixel 14, at byte 42, is byte 10 of c.
        const __m128i w1 = _mm_or_si128(_mm_shuffle_epi8(bc, low), _mm_shuffle_epi8(c, high));
        Put16<Streamed>(dst + g * 32u, _mm_or_si128(w0, alpha));
        Put16<Streamed>(dst + g * 32u + 16u, _mm_or_si128(w1, alpha));
    }
}

// Words of the pixels at offsets[0 .. 4 * groups - 1] of a row, four a
// step: each load goes straight into its lane. Indexed rows hold 8-bit
// indices into the table; the others 24 or 32-bit pixels, whose fourth byte
// the 0xFF on top replaces.
template <bool Streamed, bool Indexed>
__attribute__((target("sse4.1"))) void GatherSse41(const std::uint8_t* row,
                                                   const std::uint8_t* next,
                                                   const std::uint32_t* offsets,
                                                   const std::uint32_t* lut, std::size_t groups,
                                                   std::uint8_t* dst) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // offsets are byte offsets from row, not column numbers; with 8-bit indices the two are the
    // same.
    auto word = [&](std::size_t i) {
        if constexpr (Indexed) {
            return static_cast<int>(lut[row[offsets[i]]]);
        } else {
            std::uint32_t v;
            std::memcpy(&v, row + offsets[i], 4);
            return static_cast<int>(v);
        }
    };
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t i = g * 4u;
        __builtin_prefetch(next + offsets[i]);
        __m128i v = _mm_cvtsi32_si128(word(i));
        v = _mm_insert_epi32(v, word(i + 1u), 1);
        v = _mm_insert_epi32(v, word(i + 2u), 2);
        v = _mm_insert_epi32(v, word(i + 3u), 3);
        if constexpr (!Indexed)
            v = _mm_or_si128(v, alpha);
        Put16<Streamed>(dst + i * 4u, v);
    }
}
#endif

using GatherKernel = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint32_t*,
                              const std::uint32_t*, std::size_t, std::uint8_t*);

// Null where the machine has no lane inserts.
template <bool Streamed, bool Indexed>
GatherKernel ChooseGather() {
#if defined(PIXMEND_X86_SHUFFLES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse4.1"))
        return GatherSse41<Streamed, Indexed>;
#endif
    return nullptr;
}

using HalveKernel = void (*)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);

// Null where the machine has no shuffles.
HalveKernel ChooseHalve(bool streamed) {
#if defined(PIXMEND_X86_SHUFFLES)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3"))
        return streamed ? HalveSsse3<true> : HalveSsse3<false>;
#endif
    (void)streamed;
    return nullptr;
}

// Words word(0 .. n - 1) into wide storage two at a time, with 8-byte
// stores that bypass the cache when Streamed (from the first 8-byte
// boundary; the words outside go through it).
template <bool Streamed, typename Word>
void WritePairs(Word word, std::size_t n, std::uint8_t* dst) {
    std::size_t i = 0;
    // One word brings a 4-byte aligned dst to an 8-byte boundary. n = 6 with dst ending in 4 gives
    // one single word, two pairs and a last single word.
    if (n > 0 && reinterpret_cast<std::uintptr_t>(dst) % 8u != 0) {
        PutWord(dst, 0, word(0));
        i = 1;
    }
    for (; i + 2u <= n; i += 2u) {
        const std::uint64_t v = word(i) | (std::uint64_t{word(i + 1u)} << 32);
#if defined(__x86_64__)
        // _mm_stream_si64 exists only on x86-64; elsewhere a Streamed call stores through the
        // cache like the plain one.
        if constexpr (Streamed) {
            _mm_stream_si64(reinterpret_cast<long long*>(dst + i * 4u), static_cast<long long>(v));
            continue;
        }
#endif
        std::memcpy(dst + i * 4u, &v, 8);
    }
    if (i < n)
        PutWord(dst, i, word(i));
}

}  // namespace

bool DibWriter::SpanWide(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                         std::uint8_t* dst) const {
    // A false return means nothing has been written, and the caller must produce the pixels
    // another way, as ConvertRows does with Span. The 4-byte test is what lets InGroups reach a
    // 16-byte boundary in whole words.
    if (mode_ != Mode::Wide || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
#if defined(__SSE2__)
    const DibSource::Layout layout = source_.GetLayout();
    static const RowKernel expand = ChooseExpandStreamed();
    if (layout == DibSource::Layout::Bgr24 ? !expand : layout != DibSource::Layout::Index8)
        return false;
    const std::size_t x = static_cast<std::size_t>(x0);
    // The words outside the groups go through Span, which reads the last pixel of a 24-bit run
    // without touching the byte after it. first counts from x0.
    auto rest = [&](std::size_t first, std::size_t n) {
        Span(row, static_cast<std::int32_t>(x + first), static_cast<std::int32_t>(n),
             dst + first * 4u);
    };
    if (layout == DibSource::Layout::Bgr24) {
        // The kernel's own tail stores are ordinary ones: whole groups only.
        InGroups<16>(
            static_cast<std::size_t>(count), dst,
            [&](std::size_t first, std::size_t n) {
                // InGroups passes a multiple of 16 at a 16-byte aligned address, as the streamed
                // kernel needs. The stores are not fenced, here or below, so the caller must
                // finish with StreamFence.
                expand(row + (x + first) * 3u, n, dst + first * 4u);
            },
            rest);
        return true;
    }
    InGroups<4>(
        static_cast<std::size_t>(count), dst,
        [&](std::size_t first, std::size_t n) {
            const std::uint8_t* p = row + x + first;
            for (std::size_t i = 0; i < n; i += 4u) {
                Put16<true>(
                    dst + (first + i) * 4u,
                    _mm_setr_epi32(static_cast<int>(lut_[p[i]]), static_cast<int>(lut_[p[i + 1u]]),
                                   static_cast<int>(lut_[p[i + 2u]]),
                                   static_cast<int>(lut_[p[i + 3u]])));
            }
        },
        rest);
    return true;
#else
    (void)row;
    (void)x0;
    return false;
#endif
}

bool DibWriter::Halves() const {
    static const bool machineHalves = ChooseHalve(false) != nullptr;
    return mode_ == Mode::Wide && source_.GetLayout() == DibSource::Layout::Bgr24 && machineHalves;
}

bool DibWriter::HalveWide(const std::uint8_t* row, std::int32_t available, std::int32_t x0,
                          std::int32_t count, std::uint8_t* dst, Stores stores,
                          const std::uint8_t* next) const {
    static const HalveKernel cached = ChooseHalve(false);
    static const HalveKernel streamed = ChooseHalve(true);
    const HalveKernel kernel = stores == Stores::Streamed ? streamed : cached;
    if (!Halves() || !kernel || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0) {
        return false;
    }
#if defined(__SSE2__)
    const std::size_t x = static_cast<std::size_t>(x0);
    // A group of eight reads 16 pixels from its first.
    const std::size_t room = static_cast<std::size_t>(available) - x;
    auto rest = [&](std::size_t first, std::size_t n) {
        const std::uint8_t* p = row + (x + 2u * first) * 3u;
        WriteDirect([p](std::size_t i) { return DibSource::Bgr(p + i * 6u); },
                    static_cast<std::int32_t>(n), dst + first * 4u);
    };
    InGroups<8>(
        static_cast<std::size_t>(count), dst,
        [&](std::size_t first, std::size_t n) {
            // Word first comes from source pixel 2 * first, so (room / 2 - first) / 8 groups have
            // their 16 pixels whole. With room 31 and 16 words from first = 0, fits is 15 / 8 = 1:
            // a second group would load pixel 31, which is not there, so its 8 words go through
            // rest.
            const std::size_t fits = room / 2u > first ? (room / 2u - first) / 8u : 0u;
            const std::size_t groups = std::min(n / 8u, fits);
            const std::size_t at = (x + 2u * first) * 3u;
            kernel(row + at, (next ? next : row) + at, groups, dst + first * 4u);
            if (groups * 8u < n)
                rest(first + groups * 8u, n - groups * 8u);
        },
        rest);
    return true;
#else
    (void)row;
    (void)available;
    (void)x0;
    return false;
#endif
}

bool DibWriter::GathersWide() const {
    const DibSource::Layout layout = source_.GetLayout();
    return mode_ == Mode::Wide &&
           (layout == DibSource::Layout::Index8 || layout == DibSource::Layout::Bgr24 ||
            layout == DibSource::Layout::Bgrx32);
}

std::uint32_t DibWriter::ColumnBytes() const {
    // Scale for turning a column into the byte offset GatherWide expects: 24 bits give 3, so
    // column 10 is offset 30.
    return source_.RowBits() / 8u;
}

bool DibWriter::GatherWide(const std::uint8_t* row, std::int32_t available,
                           const std::uint32_t* offsets, std::int32_t count, std::uint8_t* dst,
                           Stores stores, const std::uint8_t* next) const {
    if (!GathersWide() || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(count);
    const DibSource::Layout layout = source_.GetLayout();
    const bool indexed = layout == DibSource::Layout::Index8;
    // 4-byte loads of 24-bit pixels read a byte past them: the pixels [lo,
    // hi) are loaded so, those at the end the offsets rise towards that
    // would reach past the `available` pixels are read exactly.
    std::size_t lo = 0, hi = n;
    if (layout == DibSource::Layout::Bgr24) {
        const std::size_t end = static_cast<std::size_t>(available) * 3u;
        // The offsets must run one way, rising or falling, because only one end is trimmed. With
        // 100 pixels end is 300: offset 297 would load up to 301 and is read exactly, 294 loads up
        // to 298 and stays. Repeated offsets of the last pixel are all trimmed.
        if (offsets[n - 1] >= offsets[0]) {
            while (hi > lo && offsets[hi - 1] + 4u > end)
                --hi;
        } else {
            while (lo < hi && offsets[lo] + 4u > end)
                ++lo;
        }
        auto exact = [&](std::size_t i) {
            PutWord(dst, i, 0xFF000000u | DibSource::Bgr(row + offsets[i]));
        };
        for (std::size_t i = 0; i < lo; ++i)
            exact(i);
        for (std::size_t i = hi; i < n; ++i)
            exact(i);
    }
    static const GatherKernel kernels[2][2] = {
        {ChooseGather<false, false>(), ChooseGather<false, true>()},
        {ChooseGather<true, false>(), ChooseGather<true, true>()}};
    const GatherKernel kernel = kernels[stores == Stores::Streamed ? 1 : 0][indexed ? 1 : 0];
    const std::uint32_t* lut = lut_;
    // From here on index 0 means pixel lo: at and out are shifted by the same number of pixels and
    // must stay in step.
    const std::uint32_t* at = offsets + lo;
    std::uint8_t* out = dst + lo * 4u;
    auto word = [row, at, lut, indexed](std::size_t i) {
        if (indexed)
            return lut[row[at[i]]];
        // The fourth byte loaded is overwritten by the 0xFF on top.
        std::uint32_t v;
        std::memcpy(&v, row + at[i], 4);
        return v | 0xFF000000u;
    };
#if defined(__SSE2__)
    if (kernel) {
        auto rest = [&](std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i)
                PutWord(out, i, word(i));
        };
        InGroups<4>(
            hi - lo, out,
            [&](std::size_t first, std::size_t count) {
                kernel(row, next ? next : row, at + first, lut, count / 4u, out + first * 4u);
            },
            rest);
        return true;
    }
#endif
    // Reached when the CPU lacks SSE4.1 or the build has no kernels; the words written are the
    // same. Streamed output, from the kernel or from here, is left unfenced for the caller.
    if (stores == Stores::Streamed) {
        WritePairs<true>(word, hi - lo, out);
    } else {
        WritePairs<false>(word, hi - lo, out);
    }
    return true;
}

void DibWriter::Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                       std::int32_t count, std::uint8_t* dst) const {
    const DibSource& s = source_;
    // cols holds pixel columns, not byte offsets as in GatherWide, and each target mode is served.
    // dst receives count pixels side by side.
    auto col = [cols](std::size_t i) { return static_cast<std::size_t>(cols[i]); };
    switch (s.GetLayout()) {
        case DibSource::Layout::Index8:
            WriteIndexed([&](std::size_t i) { return row[col(i)]; }, count, dst);
            return;
        case DibSource::Layout::Bgr24: {
            const std::size_t wide =
                static_cast<std::size_t>(available) - 1u;  // 4-byte loads below
            // Testing the first and last column is enough. With available 100, wide is 99: column
            // 98 loads bytes 294 to 297, while column 99 would touch byte 300, one past the row.
            // If either end is column 99, the loop below tests each column instead.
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
