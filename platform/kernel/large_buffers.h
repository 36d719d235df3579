// Memory for large pixel buffers (device bitmaps, window surfaces), taken
// straight from the system so that freeing one gives its pages back at once.
// The C library would keep a freed buffer of a few megabytes resident for
// reuse, and a window that is resized or repainted at another size would
// then hold the old buffers as well as the new ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernel {

// `bytes` of memory (at least one), 64-byte aligned, zero-filled when
// `zeroed`; null when it cannot be had. Each buffer keeps the size and kind
// of memory it was taken as, so FreeBuffer needs only its address.
std::uint8_t* AllocateBuffer(std::size_t bytes, bool zeroed);
void FreeBuffer(std::uint8_t* buffer);

}  // namespace kernel
