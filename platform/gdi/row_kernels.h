// Row kernels of the pixel conversions: 24-bit rows to and from words of
// wide storage, every other pixel of a 24-bit row, gathers by byte offset,
// and stores that bypass the cache, each with the widest instructions the
// machine has, chosen once at first use. Shared by the files of platform/gdi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace gdi {

// ExpandBgr24 reads exactly 3 * count bytes and writes count 0xFFRRGGBB
// words; PackBgr24 writes the low three bytes (B, G, R) of count words,
// exactly 3 * count bytes. Neither needs aligned pointers.
void ExpandBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);
void PackBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);

using RowKernel = void (*)(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);
// ExpandBgr24 with stores that bypass the cache (unfenced) into 16-byte
// aligned dst, for whole groups of 16 pixels; null where the machine has no
// such shuffle.
RowKernel StreamedExpand();

// Words of the table entries of count 8-bit indices (a multiple of 4) with
// stores that bypass the cache (unfenced) into 16-byte aligned dst.
using IndexedKernel = void (*)(const std::uint8_t* indices, const std::uint32_t* lut,
                               std::size_t count, std::uint8_t* dst);
// Null where the machine has no such stores.
IndexedKernel StreamedIndexed8();

// Pixels 0, 2, ..., 2 * (groups * 8 - 1) of 24-bit src into words at
// 16-byte aligned dst, eight a step from 48 bytes (no load reaches past
// them), asking for the bytes of `next` at the same places meanwhile.
using HalveKernel = void (*)(const std::uint8_t* src, const std::uint8_t* next, std::size_t groups,
                             std::uint8_t* dst);
// Null where the machine has no shuffles.
HalveKernel HalveKernelFor(bool streamed);

// Words of the pixels at row + offsets[0 .. 4 * groups - 1] into 16-byte
// aligned dst, four a step, asking for `next` at the same offsets. Indexed
// rows hold 8-bit indices into lut; the others 24 or 32-bit pixels, whose
// fourth byte the 0xFF on top replaces.
using GatherKernel = void (*)(const std::uint8_t* row, const std::uint8_t* next,
                              const std::uint32_t* offsets, const std::uint32_t* lut,
                              std::size_t groups, std::uint8_t* dst);
// Null where the machine has no lane inserts.
GatherKernel GatherKernelFor(bool streamed, bool indexed);

// Copies count bytes with stores that bypass the cache from the first
// 16-byte boundary of dst where the machine has them (fenced when asked),
// the rest through the cache.
void StreamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, bool fence);
// Orders the stores that bypassed the cache before what follows.
void StreamFence();

// Splits count words of wide storage at dst into a head up to the first
// 16-byte boundary, whole groups of `group` words from there and a tail:
// rest(first, n) writes the head and the tail, groups(first, n) the groups.
template <std::size_t Group, typename Groups, typename Rest>
void InGroups(std::size_t count, std::uint8_t* dst, Groups groups, Rest rest) {
    std::size_t head = (16u - reinterpret_cast<std::uintptr_t>(dst) % 16u) % 16u / 4u;
    if (head > count)
        head = count;
    if (head > 0)
        rest(0, head);
    const std::size_t body = (count - head) / Group * Group;
    if (body > 0)
        groups(head, body);
    if (head + body < count)
        rest(head + body, count - head - body);
}

namespace detail {
inline void PutWord(std::uint8_t* dst, std::size_t i, std::uint32_t v) {
    std::memcpy(dst + i * 4u, &v, 4);
}
}  // namespace detail

// Words word(0 .. n - 1) into wide storage two at a time, with 8-byte
// stores that bypass the cache when Streamed (from the first 8-byte
// boundary; the words outside go through it).
template <bool Streamed, typename Word>
inline void WritePairs(Word word, std::size_t n, std::uint8_t* dst) {
    std::size_t i = 0;
    if (n > 0 && reinterpret_cast<std::uintptr_t>(dst) % 8u != 0) {
        detail::PutWord(dst, 0, word(0));
        i = 1;
    }
    for (; i + 2u <= n; i += 2u) {
        const std::uint64_t v = word(i) | (std::uint64_t{word(i + 1u)} << 32);
#if defined(__x86_64__)
        if constexpr (Streamed) {
            _mm_stream_si64(reinterpret_cast<long long*>(dst + i * 4u), static_cast<long long>(v));
            continue;
        }
#endif
        std::memcpy(dst + i * 4u, &v, 8);
    }
    if (i < n)
        detail::PutWord(dst, i, word(i));
}

}  // namespace gdi
