#include "platform/kernel/large_buffers.h"

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kernel {

namespace {

// From this size on a buffer is mapped on its own: a window of 256 x 256
// pixels, far below the screen-sized buffers whose residency matters.
constexpr std::size_t kMappedBuffer = std::size_t{256} << 10;
// From this size on huge pages are asked for: a screen-sized buffer then
// costs a handful of page faults instead of two thousand (taking and filling
// 8 MB measured 1.4 ms against 5 ms).
constexpr std::size_t kHugePages = std::size_t{2} << 20;

// What a buffer was taken as, kept in front of it: the memory it owns from
// the record on, and whether that memory is mapped or from the C library.
struct Record {
    std::size_t owned;
    bool mapped;
};
// The record's room keeps the buffer 64-byte aligned.
constexpr std::size_t kRecordRoom = 64;
static_assert(sizeof(Record) <= kRecordRoom);

Record RecordOf(const std::uint8_t* buffer) {
    Record record{};
    std::memcpy(&record, buffer - kRecordRoom, sizeof record);
    return record;
}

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

void CountFreed(std::size_t bytes) {
    if (NowNs() - lastFreedAt.load() > kRecentNs)
        recentlyFreed.store(0);
    recentlyFreed.fetch_add(bytes);
    lastFreedAt.store(NowNs());
}

}  // namespace

std::uint8_t* AllocateBuffer(std::size_t bytes, bool zeroed) {
    const std::size_t size = bytes != 0 ? bytes : 1;
    if (size > std::numeric_limits<std::size_t>::max() - 2 * kRecordRoom) {
        return nullptr;
    }
    Record record{size + kRecordRoom, size >= kMappedBuffer};
    void* p = nullptr;
    if (record.mapped) {
        // Fresh mapped pages read as zero.
        p = mmap(nullptr, record.owned, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return nullptr;
        }
        if (size >= kHugePages && TakeRecentlyFreed(record.owned)) {
            madvise(p, record.owned, MADV_HUGEPAGE);
        }
    } else {
        // aligned_alloc takes a multiple of the alignment.
        p = std::aligned_alloc(kRecordRoom,
                               (record.owned + kRecordRoom - 1) / kRecordRoom * kRecordRoom);
        if (p == nullptr) {
            return nullptr;
        }
        if (zeroed) {
            std::memset(static_cast<std::uint8_t*>(p) + kRecordRoom, 0, size);
        }
    }
    std::memcpy(p, &record, sizeof record);
    return static_cast<std::uint8_t*>(p) + kRecordRoom;
}

void PrefaultBuffer(std::uint8_t* buffer) {
#if defined(MADV_POPULATE_WRITE)
    if (!buffer)
        return;
    // Mapped buffers start on a page of their own, with their record.
    const Record record = RecordOf(buffer);
    if (record.mapped)
        madvise(buffer - kRecordRoom, record.owned, MADV_POPULATE_WRITE);
#else
    (void)buffer;
#endif
}

void FreeBuffer(std::uint8_t* buffer) {
    if (!buffer)
        return;
    std::uint8_t* start = buffer - kRecordRoom;
    const Record record = RecordOf(buffer);
    if (record.mapped) {
        munmap(start, record.owned);
        if (record.owned >= kHugePages)
            CountFreed(record.owned);
    } else {
        std::free(start);
    }
}

}  // namespace kernel
