/*
 * Hands out blocks from one 64 KB mapping that lies below 4 GB and is made on first use. Taking
 * moves a single offset up and releasing moves it back, so the arena works as a stack. Each block
 * starts with a 16-byte header holding its whole size, and a block that is not the topmost when
 * released stays taken.
 */
#include "platform/user/low_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace user {

namespace {

constexpr std::size_t kArenaBytes = 1u << 16;

struct Arena {
    unsigned char* base = nullptr;
    std::size_t used = 0;
    bool tried = false;
};

Arena& TheArena() {
    static Arena arena;
    if (!arena.tried) {
        arena.tried = true;
        void* p = MAP_FAILED;
#ifdef MAP_32BIT
        p = mmap(nullptr, kArenaBytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
#endif
        if (p == MAP_FAILED) {
            // The address is only a hint, so the result is checked below and unmapped if it ends
            // too high.
            p = mmap(reinterpret_cast<void*>(std::uintptr_t{0x10000000u}), kArenaBytes,
                     PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        }
        if (p != MAP_FAILED &&
            reinterpret_cast<std::uintptr_t>(p) + kArenaBytes <= std::uintptr_t{0xFFFFFFFFu}) {
            arena.base = static_cast<unsigned char*>(p);
        } else if (p != MAP_FAILED) {
            munmap(p, kArenaBytes);
        }
    }
    return arena;
}

}  // namespace

// Each block keeps its size in front of it so release can check the order.
void* TakeLow(std::size_t bytes) {
    Arena& a = TheArena();
    if (!a.base)
        return nullptr;
    // Rounds up to 16 and adds the header: 20 bytes take 32 + 16 = 48.
    const std::size_t need = ((bytes + 15u) & ~std::size_t{15u}) + 16u;
    if (need > kArenaBytes - a.used)
        return nullptr;
    unsigned char* block = a.base + a.used;
    *reinterpret_cast<std::size_t*>(block) = need;
    a.used += need;
    return block + 16;
}

void ReleaseLow(void* block) {
    Arena& a = TheArena();
    if (!a.base || !block)
        return;
    unsigned char* start = static_cast<unsigned char*>(block) - 16;
    const std::size_t need = *reinterpret_cast<std::size_t*>(start);
    if (start + need == a.base + a.used)
        a.used -= need;
}

}  // namespace user
