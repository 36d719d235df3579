// Slots of one kind of graphics object behind opaque handle values. A handle
// carries a tag, the kind, the slot index and the slot's generation, so that a
// stale value (its slot freed or reused), a value of another kind and a value
// that never came from here are all refused. Freed slots go on a free list;
// slots live in fixed chunks, so an object never moves while it is alive.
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

inline std::uintptr_t MakeHandleValue(ObjectKind kind, bool stock, std::uint32_t index,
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

template <typename T>
class HandleTable {
  public:
    explicit constexpr HandleTable(ObjectKind kind) : kind_(kind) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;
    ~HandleTable() {
        for (Slot* chunk : chunks_)
            delete[] chunk;
    }

    // A fresh slot holding a default object; 0 when no memory can be had.
    std::uintptr_t Allocate(T** object) {
        if (freeHead_ == kNone && !Grow())
            return 0;
        std::uint32_t index = freeHead_;
        Slot& s = SlotAt(index);
        freeHead_ = s.nextFree;
        s.live = true;
        *object = &s.object;
        return MakeHandleValue(kind_, false, index, s.generation);
    }

    T* Find(const HandleParts& parts) {
        if (parts.kind != kind_ || parts.stock)
            return nullptr;
        std::uint32_t chunk = parts.index >> kChunkBits;
        if (chunk >= chunks_.size())
            return nullptr;
        Slot& s = chunks_[chunk][parts.index & (kChunkSize - 1)];
        if (!s.live || s.generation != parts.generation)
            return nullptr;
        return &s.object;
    }

    // The object is reset to its default state; the slot's next handle has a
    // new generation. False, changing nothing, for a handle not live here.
    bool Release(const HandleParts& parts) {
        if (!Find(parts))
            return false;
        Slot& s = SlotAt(parts.index);
        s.object = T{};
        s.live = false;
        s.generation = (s.generation + 1u) & handle_bits::kGenerationMask;
        s.nextFree = freeHead_;
        freeHead_ = parts.index;
        return true;
    }

    // Calls fn(T&) for every live object.
    template <typename Fn>
    void ForEachLive(Fn fn) {
        for (Slot* chunk : chunks_) {
            for (std::uint32_t i = 0; i < kChunkSize; ++i) {
                if (chunk[i].live)
                    fn(chunk[i].object);
            }
        }
    }

  private:
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kMaxChunks = (handle_bits::kIndexMask + 1u) >> kChunkBits;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Slot {
        T object{};
        std::uint32_t generation = 1;
        std::uint32_t nextFree = kNone;
        bool live = false;
    };

    Slot& SlotAt(std::uint32_t index) {
        return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
    }

    bool Grow() {
        if (chunks_.size() >= kMaxChunks)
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
        std::uint32_t base = static_cast<std::uint32_t>(chunks_.size() - 1) << kChunkBits;
        // Lowest index first off the free list.
        for (std::uint32_t i = kChunkSize; i-- > 0;) {
            chunk[i].nextFree = freeHead_;
            freeHead_ = base + i;
        }
        return true;
    }

    ObjectKind kind_;
    std::vector<Slot*> chunks_;
    std::uint32_t freeHead_ = kNone;
};

}  // namespace gdi
