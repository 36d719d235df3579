#include "platform/kernel/large_buffers.h"

#include <sys/mman.h>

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
        if (size >= kHugePages) {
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

void FreeBuffer(std::uint8_t* buffer) {
    if (!buffer)
        return;
    std::uint8_t* start = buffer - kRecordRoom;
    Record record{};
    std::memcpy(&record, start, sizeof record);
    if (record.mapped) {
        munmap(start, record.owned);
    } else {
        std::free(start);
    }
}

}  // namespace kernel
