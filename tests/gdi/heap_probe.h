// Heap use of a test program: the global operator new and delete count the
// bytes they hand out, so that a test can bound the peak of one call, and
// can refuse requests of one size, to fail a chosen allocation. Included by
// one file of a test program only: it replaces the program's operators.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace heap_probe {

inline std::size_t liveBytes = 0;
inline std::size_t peakBytes = 0;
inline std::size_t refusedSize = 0;  // 0: none refused

// Peak heap bytes above the current use, from now on.
inline std::size_t StartPeak() {
    peakBytes = liveBytes;
    return liveBytes;
}

constexpr std::size_t kHeader = alignof(std::max_align_t);

inline void* Take(std::size_t n) noexcept {
    if (refusedSize != 0 && n == refusedSize)
        return nullptr;
    auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (!p)
        return nullptr;
    std::memcpy(p, &n, sizeof n);
    liveBytes += n;
    if (liveBytes > peakBytes)
        peakBytes = liveBytes;
    return p + kHeader;
}

inline void Give(void* q) noexcept {
    if (!q)
        return;
    auto* p = static_cast<unsigned char*>(q) - kHeader;
    std::size_t n;
    std::memcpy(&n, p, sizeof n);
    liveBytes -= n;
    std::free(p);
}

inline void* TakeOrThrow(std::size_t n) {
    void* p = Take(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace heap_probe

void* operator new(std::size_t n) {
    return heap_probe::TakeOrThrow(n);
}
void* operator new[](std::size_t n) {
    return heap_probe::TakeOrThrow(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return heap_probe::Take(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return heap_probe::Take(n);
}
void operator delete(void* p) noexcept {
    heap_probe::Give(p);
}
void operator delete[](void* p) noexcept {
    heap_probe::Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
    heap_probe::Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    heap_probe::Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    heap_probe::Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    heap_probe::Give(p);
}
