// Slots of one kind of graphics object behind opaque handle values. A handle
// carries a tag, the kind, the slot index and the slot's generation, so that a
// stale value (its slot freed or reused), a value of another kind and a value
// that never came from here are all refused. Freed slots go on a free list;
// slots live in fixed chunks, so an object never moves while it is alive.
// Each live slot keeps its own handle value, so that finding an object is
// one comparison of the whole value: the per-pixel calls look up a context
// and a brush, and make and delete a brush, for every pixel. The first chunk
// lies in the table itself, so that finding one of its objects is the index
// and that comparison, with no pointer to follow.
#pragma once

#include <cstdint>
#include <new>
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
                      (static_cast<std::uint64_t>(generation & kGenerationMask) << 28) |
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
    out->generation = static_cast<std::uint32_t>((v >> 28) & kGenerationMask);
    return true;
}

template <typename T, ObjectKind Kind>
class HandleTable {
  public:
    constexpr HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() {
        for (Slot* chunk : chunks_)
            delete[] chunk;
    }

    // A fresh slot's handle and its object, in its default state; a null
    // handle and object when no memory can be had.
    struct Fresh {
        std::uintptr_t handle;
        T* object;
    };
    Fresh Allocate() {
        // The first chunk's slots are taken in turn, the next dead one from
        // a cursor: an object made and deleted at once (a brush a pixel)
        // leaves no chain of values from one call to the next through a
        // list of free slots, only the cursor.
        if (!nearFull_) [[likely]] {
            std::uint32_t i = cursor_;
            for (std::uint32_t tries = 0; tries < kChunkSize; ++tries) {
                Slot& s = first_[i];
                if (s.handle == kDead) {
                    cursor_ = (i + 1u) & (kChunkSize - 1u);
                    s.generation = (s.generation + 1u) & handle_bits::kGenerationMask;
                    s.handle = MakeHandleValue(Kind, false, i, s.generation);
                    return Fresh{s.handle, &s.object};
                }
                i = (i + 1u) & (kChunkSize - 1u);
            }
            nearFull_ = true;
        }
        return AllocateFar();
    }

    // The live object of a handle value, or null for any other value.
    T* Find(std::uintptr_t value) {
        Slot* s = SlotOf(value);
        return s ? &s->object : nullptr;
    }

    // Find for the first chunk's slots, which the per-pixel calls' objects
    // take, in two steps: whether the value is live there, and then its
    // object, whose address follows from the value alone. A caller that
    // branches on the first before it reads the second never waits for the
    // slot's handle to be read before it reads the object.
    bool LiveNear(std::uintptr_t value) const {
        const std::uint32_t index = IndexOf(value);
        return index < kChunkSize && first_[index].handle == value;
    }
    T& NearObject(std::uintptr_t value) { return first_[IndexOf(value)].object; }

    // The object is reset to its default state; the slot's next handle has a
    // new generation. False, changing nothing, for a value not live here.
    bool Release(std::uintptr_t value) {
        const std::uint32_t index = IndexOf(value);
        if (index < kChunkSize) [[likely]] {
            Slot& s = first_[index];
            if (s.handle != value)
                return false;
            s.object = T{};
            s.handle = kDead;
            nearFull_ = false;
            return true;
        }
        return ReleaseFar(value, index);
    }

  private:
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kMaxChunks = (handle_bits::kIndexMask + 1u) >> kChunkBits;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // What a dead slot holds for its handle: no value with the tag, so no
    // lookup matches it.
    static constexpr std::uintptr_t kDead = ~std::uintptr_t{0};

    struct Slot {
        T object{};
        std::uintptr_t handle = kDead;  // while live, the slot's handle value
        std::uint32_t generation = 1;
        std::uint32_t nextFree = kNone;  // slots after the first chunk
    };

    static std::uint32_t IndexOf(std::uintptr_t value) {
        return static_cast<std::uint32_t>(value >> 4) & handle_bits::kIndexMask;
    }

    // A slot after the first chunk.
    Slot& FarSlotAt(std::uint32_t index) {
        return chunks_[(index >> kChunkBits) - 1u][index & (kChunkSize - 1)];
    }

    // The live slot whose handle is `value`: the index bits pick the slot,
    // and its whole value must match.
    Slot* SlotOf(std::uintptr_t value) {
        const std::uint32_t index = IndexOf(value);
        if (index < kChunkSize) [[likely]] {
            Slot& s = first_[index];
            return s.handle == value ? &s : nullptr;
        }
        return FarSlotOf(value, index);
    }

    // Out of line, so that the fast paths above stay short.
    [[gnu::noinline]] Slot* FarSlotOf(std::uintptr_t value, std::uint32_t index) {
        const std::uint32_t chunk = (index >> kChunkBits) - 1u;
        if (chunk >= chunks_.size())
            return nullptr;
        Slot& s = chunks_[chunk][index & (kChunkSize - 1)];
        return s.handle == value ? &s : nullptr;
    }

    [[gnu::noinline]] bool ReleaseFar(std::uintptr_t value, std::uint32_t index) {
        Slot* s = FarSlotOf(value, index);
        if (!s)
            return false;
        s->object = T{};
        s->handle = kDead;
        s->generation = (s->generation + 1u) & handle_bits::kGenerationMask;
        s->nextFree = freeHead_;
        freeHead_ = index;
        return true;
    }

    [[gnu::noinline]] Fresh AllocateFar() {
        if (freeHead_ == kNone && !Grow())
            return Fresh{0, nullptr};
        const std::uint32_t index = freeHead_;
        Slot& s = FarSlotAt(index);
        freeHead_ = s.nextFree;
        s.handle = MakeHandleValue(Kind, false, index, s.generation);
        return Fresh{s.handle, &s.object};
    }

    bool Grow() {
        if (chunks_.size() + 1u >= kMaxChunks)
            return false;
        Slot* chunk = new (std::nothrow) Slot[kChunkSize];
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
    std::vector<Slot*> chunks_;  // the chunks after the first
    std::uint32_t cursor_ = 0;   // where the next look for a dead first slot starts
    bool nearFull_ = false;      // every first slot was live at the last look
    std::uint32_t freeHead_ = kNone;
};

}  // namespace gdi
