// Slots of one kind of graphics object behind opaque handle values. A handle
// carries a tag, the kind, the slot index and the slot's generation, so that a
// stale value (its slot freed or reused), a value of another kind and a value
// that never came from here are all refused. Slots live in fixed chunks, so
// an object never moves while it is alive, and each live slot keeps its own
// handle value: finding an object is one comparison of the whole value.
//
// The per-pixel calls look up a context and a brush, and make and delete a
// brush, for every pixel, so the first 256 slots are laid out for them: they
// lie in the table itself, each a power of two in size, so that a handle's
// index bits masked in place are the slot's offset; a freed slot keeps the
// value it had with one index bit flipped, which no handle of that slot can
// equal and from which its next generation follows; and a new object takes
// the slot the last one was taken from while that slot is free, so that
// making and deleting an object touches nothing but its slot. Slots after
// the first 256 keep a free list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace gdi {

enum class ObjectKind : std::uint8_t { Bitmap = 1, Brush = 2, Pen = 3, Context = 4 };

namespace handle_bits {
// Bit layout of a handle value (64-bit pointers): tag in bits 56-63, slot
// generation in 28-55, slot index in 4-27, stock flag in bit 3, kind in 0-2.
constexpr std::uint64_t kTag = 0x9Eull;
constexpr std::uint32_t kIndexMask = 0xFFFFFFu;
constexpr std::uint32_t kGenerationMask = 0xFFFFFFFu;
constexpr std::uint64_t kStock = 0x8u;
constexpr unsigned kGenerationShift = 28;
// A generation that runs over carries into the lowest tag bit, which is 0.
static_assert((kTag & 1u) == 0);
}  // namespace handle_bits

static_assert(sizeof(std::uintptr_t) >= 8, "handle values need 64-bit pointers");

struct HandleParts {
    ObjectKind kind;
    bool stock;
    std::uint32_t index;
    std::uint32_t generation;
};

constexpr std::uintptr_t MakeHandleValue(ObjectKind kind, bool stock, std::uint32_t index,
                                         std::uint32_t generation) {
    using namespace handle_bits;
    std::uint64_t v = (kTag << 56) |
                      (static_cast<std::uint64_t>(generation & kGenerationMask)
                       << kGenerationShift) |
                      (static_cast<std::uint64_t>(index & kIndexMask) << 4) |
                      (stock ? kStock : 0u) | static_cast<std::uint64_t>(kind);
    return static_cast<std::uintptr_t>(v);
}

// False for a value that does not carry the tag of this library.
inline bool SplitHandleValue(std::uintptr_t value, HandleParts* out) {
    using namespace handle_bits;
    std::uint64_t v = value;
    if ((v >> 56) != kTag)
        return false;
    out->kind = static_cast<ObjectKind>(v & 0x7u);
    out->stock = (v & kStock) != 0;
    out->index = static_cast<std::uint32_t>((v >> 4) & kIndexMask);
    out->generation = static_cast<std::uint32_t>((v >> kGenerationShift) & kGenerationMask);
    return true;
}

namespace detail {
template <typename T>
struct UnpaddedSlot {
    std::uintptr_t handle;
    T object;
};
}  // namespace detail

template <typename T, ObjectKind Kind>
class HandleTable {
  public:
    constexpr HandleTable() {
        for (std::uint32_t i = 0; i < kChunkSize; ++i)
            first_[i].handle = MakeHandleValue(Kind, false, i, 0) ^ kFreedBit;
    }
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() {
        for (FarSlot* chunk : chunks_)
            delete[] chunk;
    }

    // A fresh slot's handle and its object, set to `initial`; a null handle
    // and object when no memory can be had.
    struct Fresh {
        std::uintptr_t handle;
        T* object;
    };
    Fresh Allocate(const T& initial = T{}) {
        Fresh fresh = AllocateUnset();
        if (fresh.object)
            *fresh.object = initial;
        return fresh;
    }
    // Allocate for a caller that sets the whole object itself: it holds
    // whatever it held before.
    Fresh AllocateUnset() {
        Fresh fresh = AllocateAtCursor();
        return fresh.object ? fresh : AllocateElsewhere();
    }
    // AllocateUnset when the slot the last new object took is free again,
    // the per-pixel case; else a null handle and object.
    Fresh AllocateAtCursor() {
        if ((cursor_ & ~kNearIndexBits) != 0)
            __builtin_unreachable();  // the cursor holds index bits only
        Slot& s = NearSlot(cursor_);
        if (!FreedNear(s, cursor_)) [[unlikely]]
            return Fresh{0, nullptr};
        s.handle = NextNearHandle(s.handle);
        return Fresh{s.handle, &s.object};
    }

    // The live object of a handle value, or null for any other value.
    T* Find(std::uintptr_t value) {
        Slot& s = NearSlot(value);
        if (s.handle == value) [[likely]]
            return &s.object;
        return IndexOf(value) < kChunkSize ? nullptr : FarSlotOf(value, IndexOf(value));
    }

    // Find for the first 256 slots, which the per-pixel calls' objects take,
    // in two steps: whether the value is live there, and then its object,
    // whose address follows from the value alone. A caller that branches on
    // the first before it reads the second never waits for the slot's
    // handle to be read before it reads the object.
    bool LiveNear(std::uintptr_t value) const { return NearSlot(value).handle == value; }
    T& NearObject(std::uintptr_t value) { return NearSlot(value).object; }

    // The slot's next handle has a new generation; its object is reset to
    // the default state then, or here when it holds memory of its own. False,
    // changing nothing, for a value not live here.
    bool Release(std::uintptr_t value) {
        return ReleaseNear(value) || ReleaseFar(value);
    }
    // Release for the first 256 slots only: false for any other value.
    bool ReleaseNear(std::uintptr_t value) {
        Slot& s = NearSlot(value);
        if (s.handle != value)
            return false;
        if constexpr (!std::is_trivially_destructible_v<T>)
            s.object = T{};
        s.handle = value ^ kFreedBit;
        return true;
    }
    // Release for the slots after the first 256 only.
    [[gnu::noinline]] bool ReleaseFar(std::uintptr_t value) {
        const std::uint32_t index = IndexOf(value);
        if (index < kChunkSize || !FarSlotOf(value, index))
            return false;
        FarSlot& s = FarSlotAt(index);
        s.object = T{};
        s.handle = kDead;
        s.generation = (s.generation + 1u) & handle_bits::kGenerationMask;
        s.nextFree = freeHead_;
        freeHead_ = index;
        return true;
    }

  private:
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kMaxChunks = (handle_bits::kIndexMask + 1u) >> kChunkBits;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // A freed first slot holds its last handle with this index bit flipped:
    // the value names another slot, so no lookup of this one matches it.
    static constexpr std::uintptr_t kFreedBit = std::uintptr_t{1} << 4;
    // Where a handle's low eight index bits sit: masked in place, the offset
    // of its first slot in units of 16 bytes.
    static constexpr std::uintptr_t kNearIndexBits = std::uintptr_t{0xFF} << 4;
    static constexpr std::uintptr_t kGenerationOne = std::uintptr_t{1}
                                                     << handle_bits::kGenerationShift;
    static constexpr std::uintptr_t kRunOverBit = std::uintptr_t{1} << 56;
    static constexpr std::uint32_t kLooksSkipped = 63;
    // What a far slot holds while dead: no value with the tag.
    static constexpr std::uintptr_t kDead = ~std::uintptr_t{0};

    // A freed first slot's next handle: one generation on, with the tag
    // kept when the generation runs over.
    static constexpr std::uintptr_t NextNearHandle(std::uintptr_t freed) {
        return ((freed ^ kFreedBit) + kGenerationOne) & ~kRunOverBit;
    }
    static_assert(NextNearHandle(MakeHandleValue(Kind, false, 7, 1) ^ kFreedBit) ==
                  MakeHandleValue(Kind, false, 7, 2));
    static_assert(NextNearHandle(MakeHandleValue(Kind, false, 255, handle_bits::kGenerationMask) ^
                                 kFreedBit) == MakeHandleValue(Kind, false, 255, 0));

    static constexpr std::size_t kSlotBytes = std::bit_ceil(sizeof(detail::UnpaddedSlot<T>));
    static_assert(kSlotBytes >= 16 && kSlotBytes <= 128, "first slots are 16 to 128 bytes");

    struct alignas(kSlotBytes) Slot {
        std::uintptr_t handle = 0;  // live: the handle; freed: see kFreedBit
        T object{};
    };
    static_assert(sizeof(Slot) == kSlotBytes);

    struct FarSlot {
        T object{};
        std::uintptr_t handle = kDead;  // while live, the slot's handle value
        std::uint32_t generation = 1;
        std::uint32_t nextFree = kNone;
    };

    static std::uint32_t IndexOf(std::uintptr_t value) {
        return static_cast<std::uint32_t>(value >> 4) & handle_bits::kIndexMask;
    }

    // The first slot a value's low index bits name.
    Slot& NearSlot(std::uintptr_t value) {
        return *std::launder(reinterpret_cast<Slot*>(
            reinterpret_cast<unsigned char*>(first_) + (value & kNearIndexBits) * (kSlotBytes / 16)));
    }
    const Slot& NearSlot(std::uintptr_t value) const {
        return const_cast<HandleTable*>(this)->NearSlot(value);
    }

    // A slot's value holds the index of the slot, or of its neighbour when
    // freed: the lowest index bit tells which. `at` is the slot's index bits
    // in place.
    static bool FreedNear(const Slot& s, std::uintptr_t at) {
        return ((s.handle ^ at) & kFreedBit) != 0;
    }

    // The slot at the cursor is live: the next freed first slot, else a far
    // one. While the first slots are all in use, only every so many calls
    // look through them again, so that a program holding many objects does
    // not pay a look through all of them for each new one.
    [[gnu::noinline]] Fresh AllocateElsewhere() {
        if (skipLooks_ > 0) {
            --skipLooks_;
            return AllocateFar();
        }
        for (std::uint32_t tries = 1; tries < kChunkSize; ++tries) {
            const std::uintptr_t at = (cursor_ + (std::uintptr_t{tries} << 4)) & kNearIndexBits;
            if (FreedNear(NearSlot(at), at)) {
                cursor_ = at;
                return AllocateAtCursor();
            }
        }
        skipLooks_ = kLooksSkipped;
        return AllocateFar();
    }

    FarSlot& FarSlotAt(std::uint32_t index) {
        return chunks_[(index >> kChunkBits) - 1u][index & (kChunkSize - 1)];
    }

    // Out of line, so that the fast paths above stay short.
    [[gnu::noinline]] T* FarSlotOf(std::uintptr_t value, std::uint32_t index) {
        const std::uint32_t chunk = (index >> kChunkBits) - 1u;
        if (chunk >= chunks_.size())
            return nullptr;
        FarSlot& s = chunks_[chunk][index & (kChunkSize - 1)];
        return s.handle == value ? &s.object : nullptr;
    }

    Fresh AllocateFar() {
        if (freeHead_ == kNone && !Grow())
            return Fresh{0, nullptr};
        const std::uint32_t index = freeHead_;
        FarSlot& s = FarSlotAt(index);
        freeHead_ = s.nextFree;
        s.handle = MakeHandleValue(Kind, false, index, s.generation);
        return Fresh{s.handle, &s.object};
    }

    bool Grow() {
        if (chunks_.size() + 1u >= kMaxChunks)
            return false;
        FarSlot* chunk = new (std::nothrow) FarSlot[kChunkSize];
        if (!chunk)
            return false;
        try {
            chunks_.push_back(chunk);
        } catch (const std::bad_alloc&) {
            delete[] chunk;
            return false;
        }
        const std::uint32_t base = static_cast<std::uint32_t>(chunks_.size()) << kChunkBits;
        // Lowest index first off the free list.
        for (std::uint32_t i = kChunkSize; i-- > 0;) {
            chunk[i].nextFree = freeHead_;
            freeHead_ = base + i;
        }
        return true;
    }

    Slot first_[kChunkSize];
    std::vector<FarSlot*> chunks_;  // the chunks after the first
    // The index bits, in place, of the first slot the last new object took.
    std::uintptr_t cursor_ = 0;
    std::uint32_t freeHead_ = kNone;
    std::uint32_t skipLooks_ = 0;  // calls left that go to a far slot at once
};

}  // namespace gdi
