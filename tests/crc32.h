// The CRC-32 that PNG chunks carry, for tests that make or mend PNG files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

}  // namespace pictures
