// The one way the graphics calls form a size from header fields (rows times
// row bytes, colour-table bytes, decoding buffers): in 64 bits, checked
// against a limit before anything is allocated or read, so that no size can
// wrap.
#pragma once

#include <cstdint>

namespace gdi {

// count * each + extra into `out` when it is at most `limit`; false, leaving
// `out` alone, when it is larger (or larger than 64 bits hold).
inline bool CheckedSize(std::uint64_t count, std::uint64_t each, std::uint64_t extra,
                        std::uint64_t limit, std::uint64_t* out) {
    std::uint64_t product = 0;
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(count, each, &product) ||
        __builtin_add_overflow(product, extra, &total) || total > limit) {
        return false;
    }
    *out = total;
    return true;
}

// Bytes of one DIB row: `width` pixels of `bits` bits, padded to 32 bits.
// Exact for every width and bit count a header can hold, where
// PackedDibRowStride, which sizes a new block, wraps in 32 bits: reads are
// bounded with this one.
inline std::uint64_t DibStride(std::uint64_t width, std::uint64_t bits) {
    return (width * bits + 31u) / 32u * 4u;
}

}  // namespace gdi
