// What the machine can do at best with the bytes a benchmark moves: copies
// and fills with ordinary stores and with stores that bypass the cache, the
// limits that the graphics calls are measured against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace limits {

// Copies n bytes with stores that bypass the cache (memcpy where the machine
// has none).
void StreamCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
// Fills n bytes with a 32-bit value, the same way.
void StreamFill(std::uint8_t* dst, std::uint32_t value, std::size_t n);
// Fills n bytes with a 32-bit value through the cache.
void Fill(std::uint8_t* dst, std::uint32_t value, std::size_t n);

}  // namespace limits
