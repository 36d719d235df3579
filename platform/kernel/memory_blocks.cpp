// Movable memory blocks: GlobalAlloc and friends, the block registry behind
// kernel::FindBlock with the ranges the platform trusts, and the limit that
// refuses requests too large to be had.
#include "platform/kernel/memory_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/win16.h"

namespace {

// A handle is a slot index (plus one, so that no handle is null) in the low
// half of a pointer-sized value and the slot's generation in the high half.
// Freeing a block bumps its slot's generation, so the old handle value stops
// matching even when the slot is reused.
constexpr unsigned kIndexBits = sizeof(std::uintptr_t) * 4;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationMask = kIndexMask;

// The largest request that GlobalAlloc's DWORD can carry without being
// negative as a LONG; half the machine's memory is lower on small machines.
constexpr std::uint64_t kLargestBlock = 0x7FFFFFFF;

struct Slot {
    std::uint8_t* data = nullptr;  // never null while live
    std::size_t size = 0;          // what GlobalSize reports
    std::size_t capacity = 0;      // bytes really owned by `data`, more than `size`
    std::uintptr_t generation = 1;
    std::uint32_t locks = 0;
    bool live = false;
    bool mapped = false;  // owned through mmap rather than the C heap
};

// Blocks from this size on are mapped on their own and asked for huge pages:
// filling a large image block then costs a fraction of the page faults, and
// freeing it returns the memory at once. Mapped memory is zero-filled.
constexpr std::size_t kMappedBlock = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A block owns one byte past its end (a size-0 block owns one byte), so that
// its end address is its own and never the start of another block, however
// the memory of two blocks is laid out.
std::size_t Owned(std::size_t bytes) {
    return bytes + 1;
}

std::size_t MappedCapacity(std::size_t bytes) {
    return (Owned(bytes) + kHugePage - 1) & ~(kHugePage - 1);
}

// Memory for a block of `bytes`, or null.
std::uint8_t* RawAlloc(std::size_t bytes, bool zero, std::size_t* capacity, bool* mapped) {
    if (bytes >= kMappedBlock) {
        const std::size_t cap = MappedCapacity(bytes);
        void* p = mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return nullptr;
        }
        madvise(p, cap, MADV_HUGEPAGE);
        *capacity = cap;
        *mapped = true;
        return static_cast<std::uint8_t*>(p);
    }
    const std::size_t cap = Owned(bytes);
    // calloc leaves fresh pages untouched, so a zeroed block costs no memory
    // until it is written.
    void* p = zero ? std::calloc(cap, 1) : std::malloc(cap);
    *capacity = cap;
    *mapped = false;
    return static_cast<std::uint8_t*>(p);
}

void RawFree(std::uint8_t* data, std::size_t capacity, bool mapped) {
    if (mapped) {
        munmap(data, capacity);
    } else {
        std::free(data);
    }
}

// Moves or resizes a block's memory keeping its first `keep` bytes; null
// (the old memory intact) on failure.
std::uint8_t* RawResize(Slot& slot, std::size_t bytes, std::size_t keep, std::size_t* capacity,
                        bool* mapped) {
    const bool wantMapped = bytes >= kMappedBlock;
    if (wantMapped && slot.mapped) {
        const std::size_t cap = MappedCapacity(bytes);
        void* p = mremap(slot.data, slot.capacity, cap, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) {
            return nullptr;
        }
        madvise(p, cap, MADV_HUGEPAGE);
        *capacity = cap;
        *mapped = true;
        return static_cast<std::uint8_t*>(p);
    }
    if (!wantMapped && !slot.mapped) {
        const std::size_t cap = Owned(bytes);
        void* p = std::realloc(slot.data, cap);
        if (p == nullptr) {
            return nullptr;
        }
        *capacity = cap;
        *mapped = false;
        return static_cast<std::uint8_t*>(p);
    }
    std::uint8_t* fresh = RawAlloc(bytes, false, capacity, mapped);
    if (fresh == nullptr) {
        return nullptr;
    }
    std::memcpy(fresh, slot.data, keep);
    RawFree(slot.data, slot.capacity, slot.mapped);
    return fresh;
}

struct Registry {
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<std::size_t> freeSlots;
    // Every live block by start address, size-0 blocks included (each owns
    // a byte past its end, so the keys are distinct).
    std::map<std::uintptr_t, std::size_t> byStart;
    // Start and size of each live TrustedRange.
    std::map<std::uintptr_t, std::size_t> trusted;
    std::uint64_t limit = 0;  // 0 until first used: then the default
    std::uint32_t lockLimit = std::numeric_limits<std::uint32_t>::max();
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::uint64_t DefaultLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return kLargestBlock;
    }
    const std::uint64_t half =
        static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(pageSize);
    return std::min(half, kLargestBlock);
}

std::uint64_t CurrentLimit(Registry& r) {
    if (r.limit == 0) {
        r.limit = DefaultLimit();
    }
    return r.limit;
}

HGLOBAL MakeHandle(std::size_t index, std::uintptr_t generation) {
    const std::uintptr_t value =
        ((generation & kGenerationMask) << kIndexBits) | ((index + 1) & kIndexMask);
    return reinterpret_cast<HGLOBAL>(value);
}

// The live slot a handle names, or null for a null, stale, freed or foreign
// handle.
Slot* Lookup(Registry& r, HGLOBAL mem) {
    const auto value = reinterpret_cast<std::uintptr_t>(mem);
    const std::uintptr_t indexPlusOne = value & kIndexMask;
    if (indexPlusOne == 0 || indexPlusOne > r.slots.size()) {
        return nullptr;
    }
    Slot& slot = r.slots[indexPlusOne - 1];
    if (!slot.live || slot.generation != (value >> kIndexBits)) {
        return nullptr;
    }
    return &slot;
}

std::uintptr_t Key(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The entry of `map` (start -> size) whose extent, end included, holds `a`.
template <typename SizeOf>
bool FindIn(const std::map<std::uintptr_t, std::size_t>& map, std::uintptr_t a, SizeOf sizeOf,
            kernel::BlockExtent* out) {
    auto it = map.upper_bound(a);
    if (it == map.begin()) {
        return false;
    }
    --it;
    const std::size_t size = sizeOf(it->second);
    if (a - it->first > size) {
        return false;
    }
    *out = kernel::BlockExtent{reinterpret_cast<const std::uint8_t*>(it->first), size};
    return true;
}

bool FindLocked(Registry& r, std::uintptr_t a, kernel::BlockExtent* out) {
    return FindIn(
               r.byStart, a, [&r](std::size_t index) { return r.slots[index].size; }, out) ||
           FindIn(
               r.trusted, a, [](std::size_t size) { return size; }, out);
}

// True when some block or range starts in [from, to].
bool AnyStartsIn(const Registry& r, std::uintptr_t from, std::uintptr_t to) {
    for (const auto* map : {&r.byStart, &r.trusted}) {
        auto it = map->lower_bound(from);
        if (it != map->end() && it->first <= to) {
            return true;
        }
    }
    return false;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (bytes > CurrentLimit(r)) {
        return nullptr;
    }

    // Reserve the bookkeeping first so that nothing can fail once the
    // memory is had.
    std::size_t index = 0;
    bool newSlot = r.freeSlots.empty();
    try {
        if (newSlot) {
            if (r.slots.size() >= kIndexMask - 1) {
                return nullptr;
            }
            r.slots.emplace_back();
            index = r.slots.size() - 1;
        } else {
            index = r.freeSlots.back();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    std::size_t capacity = 0;
    bool mapped = false;
    std::uint8_t* start = RawAlloc(bytes, (flags & GMEM_ZEROINIT) != 0, &capacity, &mapped);
    if (start == nullptr) {
        if (newSlot) {
            r.slots.pop_back();
        }
        return nullptr;
    }
    try {
        r.byStart.emplace(Key(start), index);
    } catch (const std::bad_alloc&) {
        RawFree(start, capacity, mapped);
        if (newSlot) {
            r.slots.pop_back();
        }
        return nullptr;
    }
    if (!newSlot) {
        r.freeSlots.pop_back();
    }

    Slot& slot = r.slots[index];
    slot.data = start;
    slot.size = bytes;
    slot.capacity = capacity;
    slot.mapped = mapped;
    slot.locks = 0;
    slot.live = true;
    return MakeHandle(index, slot.generation);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    Slot* slot = Lookup(r, mem);
    if (slot == nullptr || bytes > CurrentLimit(r)) {
        return nullptr;
    }
    const std::size_t oldSize = slot->size;

    if (bytes < slot->capacity && (slot->locks > 0 || bytes == oldSize)) {
        // A locked block must stay where it is: it changes size only within
        // the bytes it already owns.
    } else if (slot->locks > 0) {
        return nullptr;
    } else {
        std::size_t capacity = 0;
        bool mapped = false;
        std::uint8_t* start =
            RawResize(*slot, bytes, std::min<std::size_t>(bytes, oldSize), &capacity, &mapped);
        if (start == nullptr) {
            return nullptr;  // the old block is still intact
        }
        if (start != slot->data) {
            // Re-keying reuses the map node: no allocation that could fail
            // after the memory has already moved.
            auto node = r.byStart.extract(Key(slot->data));
            node.key() = Key(start);
            r.byStart.insert(std::move(node));
        }
        slot->data = start;
        slot->capacity = capacity;
        slot->mapped = mapped;
    }
    if ((flags & GMEM_ZEROINIT) && bytes > oldSize) {
        std::memset(slot->data + oldSize, 0, bytes - oldSize);
    }
    slot->size = bytes;
    return mem;
}

void* GlobalLock(HGLOBAL mem) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    Slot* slot = Lookup(r, mem);
    if (slot == nullptr || slot->locks >= r.lockLimit) {
        return nullptr;
    }
    ++slot->locks;
    return slot->data;
}

// Nonzero while the block is still locked after this call.
BOOL GlobalUnlock(HGLOBAL mem) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    Slot* slot = Lookup(r, mem);
    if (slot == nullptr || slot->locks == 0) {
        return FALSE;
    }
    --slot->locks;
    return slot->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL mem) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const Slot* slot = Lookup(r, mem);
    return slot == nullptr ? 0 : static_cast<DWORD>(slot->size);
}

// Frees a block even while it is locked, as the classic call does.
HGLOBAL GlobalFree(HGLOBAL mem) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    Slot* slot = Lookup(r, mem);
    if (slot == nullptr) {
        return mem;
    }
    // Keep the slot index for reuse; when that bookkeeping cannot grow the
    // slot is simply retired.
    try {
        r.freeSlots.push_back(static_cast<std::size_t>(slot - r.slots.data()));
    } catch (const std::bad_alloc&) {
    }
    r.byStart.erase(Key(slot->data));
    RawFree(slot->data, slot->capacity, slot->mapped);
    slot->data = nullptr;
    slot->size = 0;
    slot->capacity = 0;
    slot->mapped = false;
    slot->locks = 0;
    slot->live = false;
    slot->generation = (slot->generation + 1) & kGenerationMask;
    if (slot->generation == 0) {
        slot->generation = 1;
    }
    return nullptr;
}

namespace kernel {

bool FindBlock(const void* address, BlockExtent* out) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    BlockExtent extent{nullptr, 0};
    if (address == nullptr || !FindLocked(r, Key(address), &extent)) {
        return false;
    }
    if (out != nullptr) {
        *out = extent;
    }
    return true;
}

std::size_t BlockRoom(const void* address) {
    BlockExtent extent{nullptr, 0};
    if (!FindBlock(address, &extent)) {
        return 0;
    }
    return extent.size - static_cast<std::size_t>(Key(address) - Key(extent.start));
}

TrustedRange::TrustedRange(const void* start, std::size_t size)
    : start_(Key(start)), declared_(false) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (start == nullptr || size > std::numeric_limits<std::uintptr_t>::max() - start_) {
        return;
    }
    BlockExtent extent{nullptr, 0};
    if (FindLocked(r, start_, &extent) || AnyStartsIn(r, start_, start_ + size)) {
        return;
    }
    try {
        r.trusted.emplace(start_, size);
        declared_ = true;
    } catch (const std::bad_alloc&) {
    }
}

TrustedRange::~TrustedRange() {
    if (!declared_) {
        return;
    }
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.trusted.erase(start_);
}

std::uint64_t MemoryLimit() {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    return CurrentLimit(r);
}

void SetMemoryLimit(std::uint64_t bytes) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const std::uint64_t fallback = DefaultLimit();
    r.limit = bytes == 0 ? fallback : std::min(bytes, fallback);
}

void SetLockLimit(std::uint32_t locks) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.lockLimit = locks == 0 ? std::numeric_limits<std::uint32_t>::max() : locks;
}

}  // namespace kernel
