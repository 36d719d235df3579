#include "platform/kernel/large_buffers.h"

#include <sys/mman.h>

#include <atomic>
#include <chrono>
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

// Huge pages are asked for only as far as this process gave back large
// buffers in the last second. Memory just given back is at hand and comes
// back as huge pages at once (48 MB in 3.5 ms here); memory the system has
// not handed out for a while may first have to be brought back by a
// virtual machine's host, which free page reporting does a huge page at a
// time (48 MB in 47 ms here, against 17 ms in small pages asked for at
// once). Freeing and taking buffers happens on the GUI thread; the counts
// are atomic so that no other thread can tear them.
std::atomic<std::size_t> recentlyFreed{0};
std::atomic<std::int64_t> lastFreedAt{0};
constexpr std::int64_t kRecentNs = 1'000'000'000;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// True, and the bytes taken off the count, when `bytes` were given back
// within the last second.
bool TakeRecentlyFreed(std::size_t bytes) {
    if (NowNs() - lastFreedAt.load() > kRecentNs) {
        recentlyFreed.store(0);
        return false;
    }
    std::size_t have = recentlyFreed.load();
    if (have < bytes)
        return false;
    recentlyFreed.store(have - bytes);
    return true;
}

}  // namespace

std::uint8_t* AllocateBuffer(std::size_t bytes, bool zeroed) {
    if (bytes >= kMappedBuffer) {
        // Fresh mapped pages read as zero.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        if (bytes >= kHugePages && TakeRecentlyFreed(bytes))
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
        if (bytes >= kHugePages) {
            if (NowNs() - lastFreedAt.load() > kRecentNs)
                recentlyFreed.store(0);
            recentlyFreed.fetch_add(bytes);
            lastFreedAt.store(NowNs());
        }
    } else {
        std::free(buffer);
    }
}

}  // namespace kernel
