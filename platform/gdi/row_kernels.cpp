// The row kernels, and the choice among them by what the machine has.
#include "platform/gdi/row_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <smmintrin.h>
#include <tmmintrin.h>
// Only says that the shuffle intrinsics can be compiled. Whether the machine can run them is asked
// at run time by the Choose functions, which is why each such kernel carries its own target
// attribute.
#define PIXMEND_X86_SHUFFLES 1
#endif

namespace gdi {

namespace {

using detail::PutWord;

// Reads exactly 3 * count bytes, so it can also finish the tail of ExpandSsse3. Source bytes 0x11,
// 0x22, 0x33 become the word 0xFF332211.
void ExpandScalar(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    for (std::size_t i = 0; i < count; ++i)
        PutWord(dst, i,
                0xFF000000u | src[i * 3u] | (std::uint32_t{src[i * 3u + 1u]} << 8) |
                    (std::uint32_t{src[i * 3u + 2u]} << 16));
}

// The inverse of ExpandScalar: the fourth byte of each word is dropped.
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
    // The streaming store faults on an address that is not a multiple of 16; the other branch
    // takes any address.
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
    // An index of -1 makes the shuffle write zero, which leaves the top byte of each word free for
    // the alpha OR.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const std::uint8_t* p = src + i * 3u;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        // Twelve bytes make four pixels, so the four groups begin at bytes 0, 12, 24 and 36 of the
        // 48. Byte 12 straddles a and b, byte 24 straddles b and c, and byte 36 is byte 4 of c.
        // The four bytes above each group are ignored by the shuffle.
        __m128i v0 = a;
        __m128i v1 = _mm_alignr_epi8(b, a, 12);
        __m128i v2 = _mm_alignr_epi8(c, b, 8);
        __m128i v3 = _mm_srli_si128(c, 4);
        std::uint8_t* q = dst + i * 4u;
        Put16<Streamed>(q, _mm_or_si128(_mm_shuffle_epi8(v0, spread), alpha));
        Put16<Streamed>(q + 16, _mm_or_si128(_mm_shuffle_epi8(v1, spread), alpha));
        Put16<Streamed>(q + 32, _mm_or_si128(_mm_shuffle_epi8(v2, spread), alpha));
        Put16<Streamed>(q + 48, _mm_or_si128(_mm_shuffle_epi8(v3, spread), alpha));
    }
    // The last 0 to 15 pixels go through the cache even when Streamed: a count of 37 leaves 5 for
    // here.
    ExpandScalar(src + i * 3u, count - i, dst + i * 4u);
}

__attribute__((target("ssse3"))) void PackSsse3(const std::uint8_t* src, std::size_t count,
                                                std::uint8_t* dst) {
    // Moves four triples into the low 12 bytes and zeroes the top four, so that neighbouring
    // groups can be joined with a plain OR.
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 16u <= count; i += 16u) {
        const auto* p = reinterpret_cast<const __m128i*>(src + i * 4u);
        __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(p), gather);
        __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(p + 1), gather);
        __m128i w2 = _mm_shuffle_epi8(_mm_loadu_si128(p + 2), gather);
        __m128i w3 = _mm_shuffle_epi8(_mm_loadu_si128(p + 3), gather);
        auto* q = reinterpret_cast<__m128i*>(dst + i * 3u);
        // Four groups of 12 bytes fill three stores: w0 with 4 bytes of w1, the other 8 of w1 with
        // 8 of w2, then the last 4 of w2 with w3.
        _mm_storeu_si128(q, _mm_or_si128(w0, _mm_slli_si128(w1, 12)));
        _mm_storeu_si128(q + 1, _mm_or_si128(_mm_srli_si128(w1, 4), _mm_slli_si128(w2, 8)));
        _mm_storeu_si128(q + 2, _mm_or_si128(_mm_srli_si128(w2, 8), _mm_slli_si128(w3, 4)));
    }
    PackScalar(src + i * 4u, count - i, dst + i * 3u);
}
#endif

RowKernel ChooseExpand() {
#if defined(PIXMEND_X86_SHUFFLES)
    // Must come before __builtin_cpu_supports if the choice is made during static initialisation,
    // when the runtime may not have read the processor's features yet.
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
    // Unlike ChooseExpand there is no scalar fallback, so the result has to be tested before it is
    // called.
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

#if defined(__SSE2__)
// Takes whole groups of four: a count of 6 would read 8 indices and write 32 bytes. Needs dst
// 16-byte aligned, and stores the table's words unchanged, top byte included.
void StreamIndexed8Sse2(const std::uint8_t* p, const std::uint32_t* lut, std::size_t count,
                        std::uint8_t* dst) {
    for (std::size_t i = 0; i < count; i += 4u) {
        Put16<true>(
            dst + i * 4u,
            _mm_setr_epi32(static_cast<int>(lut[p[i]]), static_cast<int>(lut[p[i + 1u]]),
                           static_cast<int>(lut[p[i + 2u]]), static_cast<int>(lut[p[i + 3u]])));
    }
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
    // Pixel 6 starts at byte 18, which is byte 10 of the load from byte 8. Each mask zeroes the
    // lanes that the other fills, so the two results can be ORed.
    const __m128i high =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (std::size_t g = 0; g < groups; ++g) {
        // Each group takes 16 source pixels and gives 8 words; pixels beyond the whole groups are
        // not touched.
        const std::uint8_t* p = src + g * 48u;
        // Only a hint: nothing is read from next into the result.
        __builtin_prefetch(next + g * 48u);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i ab = _mm_alignr_epi8(b, a, 8);  // bytes 8 .. 23
        const __m128i bc = _mm_alignr_epi8(c, b, 8);  // bytes 24 .. 39
        const __m128i w0 = _mm_or_si128(_mm_shuffle_epi8(a, low), _mm_shuffle_epi8(ab, high));
        // The same pattern 24 bytes on: pixels 8, 10 and 12 start at bytes 0, 6 and 12 of bc, and
        // pixel 14, at byte 42, is byte 10 of c.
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
    auto word = [&](std::size_t i) {
        if constexpr (Indexed) {
            return static_cast<int>(lut[row[offsets[i]]]);
        } else {
            std::uint32_t v;
            // Offsets are in bytes, not pixels. A 24-bit pixel at offset 15 loads bytes 15 to 18,
            // so one byte after the last pixel used must be readable too.
            std::memcpy(&v, row + offsets[i], 4);
            return static_cast<int>(v);
        }
    };
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t i = g * 4u;
        // One hint for each four pixels, at the first one's offset in the other row.
        __builtin_prefetch(next + offsets[i]);
        __m128i v = _mm_cvtsi32_si128(word(i));
        v = _mm_insert_epi32(v, word(i + 1u), 1);
        v = _mm_insert_epi32(v, word(i + 2u), 2);
        v = _mm_insert_epi32(v, word(i + 3u), 3);
        // Table words are stored as they are, so an indexed row gets its top byte from the table.
        if constexpr (!Indexed)
            v = _mm_or_si128(v, alpha);
        Put16<Streamed>(dst + i * 4u, v);
    }
}
#endif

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

}  // namespace

void ExpandBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    // The choice runs once, on the first call, and initialisation of a local static is
    // thread-safe.
    static const RowKernel kernel = ChooseExpand();
    kernel(src, count, dst);
}

void PackBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    static const RowKernel kernel = ChoosePack();
    kernel(src, count, dst);
}

// The kernel returned needs a 16-byte aligned dst and does not fence; StreamFence has to follow
// the last row.
RowKernel StreamedExpand() {
    static const RowKernel kernel = ChooseExpandStreamed();
    return kernel;
}

IndexedKernel StreamedIndexed8() {
#if defined(__SSE2__)
    // Needs no run-time test, since SSE2 is already assumed by the whole build here.
    return StreamIndexed8Sse2;
#else
    return nullptr;
#endif
}

HalveKernel HalveKernelFor(bool streamed) {
    static const HalveKernel cached = ChooseHalve(false);
    static const HalveKernel bypassing = ChooseHalve(true);
    return streamed ? bypassing : cached;
}

GatherKernel GatherKernelFor(bool streamed, bool indexed) {
    // Indexed as [streamed][indexed]; all four are chosen on the first call.
    static const GatherKernel kernels[2][2] = {
        {ChooseGather<false, false>(), ChooseGather<false, true>()},
        {ChooseGather<true, false>(), ChooseGather<true, true>()}};
    return kernels[streamed ? 1 : 0][indexed ? 1 : 0];
}

void StreamFence() {
#if defined(__SSE2__)
    // Streaming stores are weakly ordered. Without this, another thread could see a later "done"
    // flag before the pixels.
    _mm_sfence();
#endif
}

void StreamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, bool fence) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Bytes up to the next 16-byte boundary of dst: an address ending in 9 gives 7, an aligned one
    // 0. src may have any alignment.
    std::size_t head = (16u - (reinterpret_cast<std::uintptr_t>(dst) & 15u)) & 15u;
    // Without room for one whole block after the head, i stays 0 and the final memcpy does it all.
    if (count >= head + 16u) {
        std::memcpy(dst, src, head);
        for (i = head; i + 16u <= count; i += 16u) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), v);
        }
        // With fence false, a run of copies can share one StreamFence at the end.
        if (fence)
            _mm_sfence();
    }
#endif
    // With a head of 7 and a count of 40, two blocks reach byte 39 and one byte is left.
    if (i < count)
        std::memcpy(dst + i, src + i, count - i);
}

}  // namespace gdi
