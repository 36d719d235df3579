#include "platform/kernel/large_buffers.h"

#include <sys/mman.h>

#include <cstdlib>

namespace kernel {

namespace {

// From this size on a buffer is mapped on its own: a window of 256 x 256
// pixels, far below the screen-sized buffers whose residency matters.
constexpr std::size_t kMappedBuffer = std::size_t{256} << 10;
// From this size on huge pages are asked for: a screen-sized buffer then
// costs a handful of page faults instead of two thousand (taking and filling
// 8 MB measured 1.4 ms against 5 ms).
constexpr std::size_t kHugePages = std::size_t{2} << 20;

}  // namespace

std::uint8_t* AllocateBuffer(std::size_t bytes, bool zeroed) {
    if (bytes >= kMappedBuffer) {
        // Fresh mapped pages read as zero.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        if (bytes >= kHugePages)
            madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<std::uint8_t*>(p);
    }
    const std::size_t size = bytes != 0 ? bytes : 1;
    return static_cast<std::uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
}

void PrefaultBuffer(std::uint8_t* buffer, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    // Only mapped buffers start on a page of their own.
    if (buffer && bytes >= kMappedBuffer)
        madvise(buffer, bytes, MADV_POPULATE_WRITE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

void FreeBuffer(std::uint8_t* buffer, std::size_t bytes) {
    if (!buffer)
        return;
    if (bytes >= kMappedBuffer) {
        munmap(buffer, bytes);
    } else {
        std::free(buffer);
    }
}

}  // namespace kernel
