// Large pixel buffers: zero-filled on request at every size, and pages given
// back as soon as a buffer is freed.
#include "platform/kernel/large_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/kernel/resident_bytes.h"

namespace {

TEST(LargeBuffers, ZeroedBuffersReadAsZeroAtEverySize) {
    // Each size is first taken dirty and freed, so that reused memory shows.
    const std::size_t sizes[] = {0, 1, 100, (256u << 10) - 1, 256u << 10, (4u << 20) + 3};
    for (std::size_t size : sizes) {
        const std::size_t bytes = std::max<std::size_t>(size, 1);
        std::uint8_t* dirty = kernel::AllocateBuffer(size, false);
        ASSERT_NE(dirty, nullptr) << size;
        std::memset(dirty, 0xA5, bytes);
        kernel::FreeBuffer(dirty);
        std::uint8_t* p = kernel::AllocateBuffer(size, true);
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(std::count(p, p + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << size;
        kernel::FreeBuffer(p);
    }
    kernel::FreeBuffer(nullptr);
}

// Buffers the size of a large window come and go as it is resized; the C
// library would keep such a freed block resident once one had been freed.
TEST(LargeBuffers, FreedBuffersGiveTheirPagesBack) {
    constexpr std::size_t kSize = 16u << 20;
    const std::uint64_t before = ResidentBytes();
    for (int round = 0; round < 4; ++round) {
        std::uint8_t* p = kernel::AllocateBuffer(kSize, false);
        ASSERT_NE(p, nullptr);
        std::memset(p, round + 1, kSize);
        kernel::FreeBuffer(p);
    }
    const std::uint64_t after = ResidentBytes();
    if (before != 0 && after != 0) {
        EXPECT_LT(after - std::min(after, before), kSize / 2);
    }
}

}  // namespace
