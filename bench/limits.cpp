/*
 * Copies and fills memory in up to three stages: ordinary stores to a 16-byte boundary of the
 * destination, streaming stores for the bulk, ordinary stores for the rest. Without SSE2,
 * StreamCopy is a memcpy and StreamFill hands everything to Fill.
 */
#include "bench/limits.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace limits {

namespace {

#if defined(__SSE2__)
// Ordinary stores up to the first 16-byte boundary of dst; its length.
std::size_t Head(const std::uint8_t* dst, std::size_t n) {
    // An address ending in hex 5 needs 11 bytes; the outer remainder turns 16 into 0 for an
    // aligned one.
    std::size_t head = (16u - reinterpret_cast<std::uintptr_t>(dst) % 16u) % 16u;
    return head < n ? head : n;
}
#endif

}  // namespace

void StreamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = Head(dst, n);
    std::memcpy(dst, src, i);
    for (; i + 64u <= n; i += 64u) {
        const auto* s = reinterpret_cast<const __m128i*>(src + i);
        auto* d = reinterpret_cast<__m128i*>(dst + i);
        const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
        const __m128i c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
        // Streaming stores fault on an unaligned address, hence the head; src may have any
        // alignment.
        _mm_stream_si128(d, a);
        _mm_stream_si128(d + 1, b);
        _mm_stream_si128(d + 2, c);
        _mm_stream_si128(d + 3, e);
    }
    // Streaming stores are weakly ordered; the fence completes them before any later store.
    _mm_sfence();
    std::memcpy(dst + i, src + i, n - i);
#else
    std::memcpy(dst, src, n);
#endif
}

void StreamFill(std::uint8_t* dst, std::uint32_t value, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = 0;
    const std::size_t head = Head(dst, n);
    Fill(dst, value, head);
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (i = head; i + 16u <= n; i += 16u)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), v);
    _mm_sfence();
    Fill(dst + i, value, n - i);
#else
    Fill(dst, value, n);
#endif
}

void Fill(std::uint8_t* dst, std::uint32_t value, std::size_t n) {
    // Four equal bytes, such as 0x80808080, suit memset.
    if (value == (value & 0xFFu) * 0x01010101u) {
        std::memset(dst, static_cast<int>(value & 0xFFu), n);
        return;
    }
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 16u <= n; i += 16u)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
#endif
    for (; i + 4u <= n; i += 4u)
        std::memcpy(dst + i, &value, 4);
    // Up to three bytes remain, taken from the lowest byte of value upwards.
    for (; i < n; ++i)
        dst[i] = static_cast<std::uint8_t>(value >> (8u * (i % 4u)));
}

}  // namespace limits
