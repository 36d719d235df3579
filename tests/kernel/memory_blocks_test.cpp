/*
 * Tests the Global memory calls and the block lookup that goes with them. The helpers write a
 * pattern through one lock and read it back through another, so a test can tell whether the bytes
 * survived a resize or a refusal. Two parameterised suites run one body over a table of sizes. The
 * fixture tests may change the memory limit, which is shared by the whole process and therefore
 * put back after each of them. The registry tests compare what the lookup says of an address with
 * what the lock and size calls say of the same block.
 */
#include "platform/kernel/memory_blocks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win16.h"
#include "tests/kernel/resident_bytes.h"

namespace {

// Without the zero flag the contents of a new block are unspecified, so tests that pass kMoveable
// write bytes before they read them.
constexpr UINT kMoveable = GMEM_MOVEABLE;
constexpr UINT kZeroed = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The factor 7 is odd, so 256 successive positions give 256 different bytes: 3, 10, 17 and so on,
// with 3 again at position 256. Bytes moved by a few places, or a block cleared from its start,
// therefore break the pattern.
std::uint8_t PatternByte(std::size_t i) {
    return static_cast<std::uint8_t>((i * 7u + 3u) & 0xFFu);
}

// The ASSERT leaves only this helper, not the test that called it. A failed lock is recorded there
// and the test goes on.
void FillPattern(HGLOBAL mem, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = PatternByte(i);
    }
    GlobalUnlock(mem);
}

// Index of the first byte that breaks the pattern, or `size` when none does.
std::size_t FirstMismatch(HGLOBAL mem, std::size_t size) {
    // The lock is undone before returning, so the check leaves the lock count as it was and can
    // run on a block that is already locked. A failed lock gives 0, which a caller expecting
    // `size` sees as a mismatch at the first byte.
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    if (p == nullptr) {
        return 0;
    }
    std::size_t i = 0;
    // The bound is tested before the byte is read, so a size of 0 reads nothing and gives 0.
    while (i < size && p[i] == PatternByte(i)) {
        ++i;
    }
    GlobalUnlock(mem);
    return i;
}

class MemoryBlocks : public ::testing::Test {
  protected:
    // Runs even when a test stops at a failed ASSERT. Without it a lowered limit would stay in
    // force and refuse the allocations of later tests.
    void TearDown() override { kernel::SetMemoryLimit(0); }
};

// ---------------------------------------------------------------------------
// Allocation: exact sizes, zero fill, lock and free results

struct AllocCase {
    DWORD size;
    UINT flags;
};

// Derives straight from gtest's class, since its body never touches the memory limit and has
// nothing to put back.
class AllocSizes : public ::testing::TestWithParam<AllocCase> {};

// The size must come back as it was asked for, 3 as 3 and 65537 as 65537, not rounded up to what
// an allocator finds handy.
TEST_P(AllocSizes, ReportsExactSizeAndLocksAtFirstByte) {
    const AllocCase c = GetParam();
    HGLOBAL mem = GlobalAlloc(c.flags, c.size);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), c.size);

    auto* p = static_cast<std::uint8_t*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr) << "a lock gives an address even for size 0";
    // Comes before the writes below, which would spoil the zeroes. For size 0 the range is empty
    // and the check holds.
    if (c.flags & GMEM_ZEROINIT) {
        EXPECT_TRUE(std::all_of(p, p + c.size, [](std::uint8_t b) { return b == 0; }));
    }
    // For size 0, c.size - 1 would wrap to 0xFFFFFFFF. For size 1 both writes go to the same byte.
    if (c.size > 0) {
        p[0] = 1;
        p[c.size - 1] = 2;  // the whole size is writable (sanitizer build checks)
    }
    // GlobalUnlock tells whether the block is still locked, so FALSE is the good result after a
    // single lock. GlobalFree likewise returns null when it succeeds and the handle when it fails.
    EXPECT_EQ(GlobalUnlock(mem), FALSE) << "last lock undone";
    EXPECT_EQ(GlobalFree(mem), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AllocSizes,
                         ::testing::Values(AllocCase{0, kMoveable}, AllocCase{0, kZeroed},
                                           AllocCase{1, kMoveable}, AllocCase{3, kZeroed},
                                           AllocCase{14, kMoveable}, AllocCase{8193, kZeroed},
                                           AllocCase{65537, kMoveable}, AllocCase{65537, kZeroed}),
                         [](const ::testing::TestParamInfo<AllocCase>& info) {
                             // Test names must be unique within the suite, and sizes 0 and 65537
                             // occur twice each. The suffix tells them apart, as in 0_plain and
                             // 0_zeroed.
                             return std::to_string(info.param.size) +
                                    ((info.param.flags & GMEM_ZEROINIT) ? "_zeroed" : "_plain");
                         });

TEST_F(MemoryBlocks, ZeroInitClearsReusedMemory) {
    // Freshly mapped memory is zero anyway; reused memory is not.
    for (DWORD size : {DWORD{24}, DWORD{4000}, DWORD{100000}}) {
        // A block of the same size is filled and freed just before the zeroed one is taken, which
        // makes it likely that the allocator hands out the same dirty memory again.
        HGLOBAL dirty = GlobalAlloc(kMoveable, size);
        ASSERT_NE(dirty, nullptr);
        std::memset(GlobalLock(dirty), 0xA5, size);
        GlobalUnlock(dirty);
        GlobalFree(dirty);

        HGLOBAL clean = GlobalAlloc(kZeroed, size);
        ASSERT_NE(clean, nullptr);
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(clean));
        EXPECT_TRUE(std::all_of(p, p + size, [](std::uint8_t b) { return b == 0; })) << size;
        GlobalUnlock(clean);
        GlobalFree(clean);
    }
}

// Reads one byte in each megabyte and the last byte, 513 in all. With 4 KB pages that makes at
// most about 2 MB resident, whereas clearing the block by writing to it would bring in 512 MB,
// well over the 64 MB allowed below.
TEST_F(MemoryBlocks, LargeZeroedBlockCostsNothingUntilTouched) {
    constexpr DWORD kSize = 512u << 20;
    const std::uint64_t before = ResidentBytes();
    HGLOBAL mem = GlobalAlloc(kZeroed, kSize);
    ASSERT_NE(mem, nullptr);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < kSize; i += 1u << 20) {
        ASSERT_EQ(p[i], 0) << i;
    }
    EXPECT_EQ(p[kSize - 1], 0);
    const std::uint64_t after = ResidentBytes();
    // A reading of 0 means the system gave no figure, so nothing is compared. The min keeps the
    // unsigned difference at 0 when resident memory has shrunk meanwhile.
    if (before != 0 && after != 0) {
        EXPECT_LT(after - std::min(after, before), std::uint64_t{64} << 20);
    }
    GlobalUnlock(mem);
    GlobalFree(mem);
}

TEST_F(MemoryBlocks, LockCountsNest) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 64);
    ASSERT_NE(mem, nullptr);
    void* first = GlobalLock(mem);
    EXPECT_EQ(GlobalLock(mem), first);
    // Each lock needs its own unlock. TRUE means one lock is left; FALSE stands both for the last
    // unlock and for one too many, so the result alone does not tell these two apart.
    EXPECT_EQ(GlobalUnlock(mem), TRUE) << "still locked once";
    EXPECT_EQ(GlobalUnlock(mem), FALSE);
    EXPECT_EQ(GlobalUnlock(mem), FALSE) << "not locked at all";
    EXPECT_EQ(GlobalFree(mem), nullptr);
}

// ---------------------------------------------------------------------------
// Refusal of requests that cannot be had

TEST_F(MemoryBlocks, RequestsNearFourGigabytesAreRefused) {
    // bfSize below 14 wraps the DIB length to nearly 4 GB.
    for (DWORD size : {DWORD{0xFFFFFFF3}, DWORD{0xFFFFFFFF}, DWORD{0x80000000}}) {
        // In 32 bits 0xFFFFFFF3 is 1 - 14 and 0xFFFFFFFF is 13 - 14. The third size, exactly 2 GB,
        // shows that refusal starts no later than there.
        EXPECT_EQ(GlobalAlloc(kMoveable, size), nullptr) << std::hex << size;
        EXPECT_EQ(GlobalAlloc(kZeroed, size), nullptr) << std::hex << size;
    }
    HGLOBAL mem = GlobalAlloc(kMoveable, 100);
    ASSERT_NE(mem, nullptr);
    FillPattern(mem, 100);
    // A refused resize gives null but leaves the old handle alive with its size and bytes. The
    // result must not overwrite the only copy of the handle, which still has to be freed.
    EXPECT_EQ(GlobalReAlloc(mem, 0xFFFFFFF3, kMoveable), nullptr);
    EXPECT_EQ(GlobalSize(mem), 100u);
    EXPECT_EQ(FirstMismatch(mem, 100), 100u);
    GlobalFree(mem);
}

TEST_F(MemoryBlocks, LoweredLimitRefusesAllocAndReAllocLeavingOldBlock) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 1000);
    ASSERT_NE(mem, nullptr);
    FillPattern(mem, 1000);
    // The block is unlocked again at once, so no lock holds it in place later. If it is still at
    // this address after the refusals, the refused resize left it there.
    void* where = GlobalLock(mem);
    GlobalUnlock(mem);

    // The limit bounds a single request, not the sum of live blocks: with 1000 bytes already held,
    // 4096 more are granted and 4097 are not.
    kernel::SetMemoryLimit(4096);
    HGLOBAL atLimit = GlobalAlloc(kMoveable, 4096);
    EXPECT_NE(atLimit, nullptr) << "the limit itself may be had";
    GlobalFree(atLimit);
    EXPECT_EQ(GlobalAlloc(kMoveable, 4097), nullptr);
    EXPECT_EQ(GlobalReAlloc(mem, 4097, kMoveable), nullptr);
    EXPECT_EQ(GlobalSize(mem), 1000u);
    EXPECT_EQ(FirstMismatch(mem, 1000), 1000u);
    EXPECT_EQ(GlobalLock(mem), where) << "a refused resize does not move the block";
    GlobalUnlock(mem);

    // The request refused above now succeeds, which shows that the limit was the cause and that 0
    // lifts it.
    kernel::SetMemoryLimit(0);
    HGLOBAL grown = GlobalReAlloc(mem, 4097, kMoveable);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(FirstMismatch(grown, 1000), 1000u);
    GlobalFree(grown);
}

// ---------------------------------------------------------------------------
// Resizing

struct ResizeCase {
    DWORD from;
    DWORD to;
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, KeepsContentsUpToTheSmallerSize) {
    const ResizeCase c = GetParam();
    HGLOBAL mem = GlobalAlloc(kMoveable, c.from);
    ASSERT_NE(mem, nullptr);
    FillPattern(mem, c.from);

    // The result may be the same handle or a new one, so from here on only `resized` is used and
    // freed. Size 0 must also give a live handle and not free the block.
    HGLOBAL resized = GlobalReAlloc(mem, c.to, kMoveable);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(GlobalSize(resized), c.to);
    // Growing from 100 to 300000 and shrinking from 300000 to 100 both keep 100 bytes. With 0 on
    // either side nothing is kept and the check passes without reading.
    const std::size_t kept = std::min(c.from, c.to);
    EXPECT_EQ(FirstMismatch(resized, kept), kept);
    if (c.to > 0) {
        auto* p = static_cast<std::uint8_t*>(GlobalLock(resized));
        // Written after the pattern check, because on shrinking this byte is one of the kept ones.
        p[c.to - 1] = 0xEE;  // the new last byte is writable
        kernel::BlockExtent extent{};
        // Looks up the new last byte. After growth it lies past the old end, so a registry still
        // holding the old extent would not know it.
        EXPECT_TRUE(kernel::FindBlock(p + c.to - 1, &extent));
        EXPECT_EQ(extent.start, p);
        EXPECT_EQ(extent.size, c.to);
        GlobalUnlock(resized);
    }
    if (resized != mem) {
        EXPECT_EQ(GlobalSize(mem), 0u) << "a replaced handle is dead";
    }
    EXPECT_EQ(GlobalFree(resized), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    GrowAndShrink, Resize,
    ::testing::Values(ResizeCase{100, 300000}, ResizeCase{300000, 100}, ResizeCase{8192, 8193},
                      ResizeCase{16, 0}, ResizeCase{0, 16}, ResizeCase{77, 77},
                      // across and within the size of mapped blocks
                      ResizeCase{1000, 9000001}, ResizeCase{9000001, 1000},
                      ResizeCase{5000000, 13000003}, ResizeCase{13000003, 5000000}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) {
        return std::to_string(info.param.from) + "_to_" + std::to_string(info.param.to);
    });

// With the zero flag a resize clears only what is added: bytes 10 to 4999 read as zero while bytes
// 0 to 9 keep the pattern.
TEST_F(MemoryBlocks, ReAllocWithZeroInitClearsTheNewTail) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 10);
    ASSERT_NE(mem, nullptr);
    FillPattern(mem, 10);
    HGLOBAL grown = GlobalReAlloc(mem, 5000, kZeroed);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(FirstMismatch(grown, 10), 10u);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(grown));
    EXPECT_TRUE(std::all_of(p + 10, p + 5000, [](std::uint8_t b) { return b == 0; }));
    GlobalUnlock(grown);
    GlobalFree(grown);
}

TEST_F(MemoryBlocks, LockedBlockDoesNotMove) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 1000);
    ASSERT_NE(mem, nullptr);
    FillPattern(mem, 1000);
    // This lock is held until the end of the test. The lock and unlock pairs in between only read
    // the address and bring the count back to one.
    const void* where = GlobalLock(mem);

    HGLOBAL shrunk = GlobalReAlloc(mem, 500, kMoveable);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(GlobalLock(shrunk), where);
    GlobalUnlock(shrunk);

    HGLOBAL grown = GlobalReAlloc(shrunk, 1 << 20, kMoveable);
    // Growing a locked block may succeed in place or be refused; both are accepted, but a move is
    // not. After a refusal the block still has its 500 bytes, and `grown` is set to the live
    // handle so that the lines below serve both outcomes.
    if (grown != nullptr) {
        EXPECT_EQ(GlobalLock(grown), where);
        GlobalUnlock(grown);
    } else {
        EXPECT_EQ(GlobalSize(shrunk), 500u);
        grown = shrunk;
    }
    EXPECT_EQ(FirstMismatch(grown, 500), 500u);
    GlobalUnlock(grown);
    GlobalFree(grown);
}

// ---------------------------------------------------------------------------
// Checked handles

TEST_F(MemoryBlocks, FreedHandleFailsEveryCall) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 32);
    ASSERT_NE(mem, nullptr);
    ASSERT_EQ(GlobalFree(mem), nullptr);

    // Each call reports a dead handle in its own way: null, FALSE, 0, null, and for GlobalFree the
    // handle itself.
    EXPECT_EQ(GlobalLock(mem), nullptr);
    EXPECT_EQ(GlobalUnlock(mem), FALSE);
    EXPECT_EQ(GlobalSize(mem), 0u);
    EXPECT_EQ(GlobalReAlloc(mem, 64, kMoveable), nullptr);
    EXPECT_EQ(GlobalFree(mem), mem) << "a second free fails";

    // The next block does not take the old value, and the old one stays dead.
    HGLOBAL next = GlobalAlloc(kMoveable, 32);
    ASSERT_NE(next, nullptr);
    // The new block has the same size as the freed one, the likeliest case for a value to be used
    // again. If it were, the stale handle would reach a block that belongs to someone else.
    EXPECT_NE(next, mem);
    EXPECT_EQ(GlobalLock(mem), nullptr);
    EXPECT_EQ(GlobalFree(mem), mem);
    EXPECT_EQ(GlobalSize(next), 32u);
    GlobalFree(next);
}

TEST_F(MemoryBlocks, ForeignHandlesFail) {
    int local = 0;
    HGLOBAL live = GlobalAlloc(kMoveable, 8);
    ASSERT_NE(live, nullptr);
    const auto liveValue = reinterpret_cast<std::uintptr_t>(live);
    // The last two values are near misses of a live handle, one step above it and with only the
    // top bit flipped. A check that ignored part of the value would let them through.
    const HGLOBAL foreign[] = {
        nullptr,
        reinterpret_cast<HGLOBAL>(&local),
        reinterpret_cast<HGLOBAL>(GlobalLock(live)),  // an address is not a handle
        reinterpret_cast<HGLOBAL>(std::uintptr_t{1}),
        reinterpret_cast<HGLOBAL>(~std::uintptr_t{0}),
        reinterpret_cast<HGLOBAL>(liveValue + 1),
        reinterpret_cast<HGLOBAL>(liveValue ^ (std::uintptr_t{1} << (sizeof(void*) * 8 - 1))),
    };
    // Undoes the lock taken while the list was being built.
    GlobalUnlock(live);
    for (HGLOBAL h : foreign) {
        EXPECT_EQ(GlobalLock(h), nullptr) << h;
        EXPECT_EQ(GlobalUnlock(h), FALSE) << h;
        EXPECT_EQ(GlobalSize(h), 0u) << h;
        EXPECT_EQ(GlobalReAlloc(h, 16, kMoveable), nullptr) << h;
        EXPECT_EQ(GlobalFree(h), h) << h;
    }
    EXPECT_EQ(GlobalSize(live), 8u) << "the live block is untouched";
    GlobalFree(live);
}

// ---------------------------------------------------------------------------
// The block registry

TEST_F(MemoryBlocks, FindBlockKnowsEachAddressOfALiveBlockEndIncluded) {
    constexpr DWORD kSize = 1000;
    HGLOBAL mem = GlobalAlloc(kMoveable, kSize);
    ASSERT_NE(mem, nullptr);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    // The lookup goes by address and needs no lock. The address stays good because nothing resizes
    // the block before it is freed.
    GlobalUnlock(mem);

    struct Probe {
        std::ptrdiff_t offset;
        bool inside;
        std::size_t room;
    };
    // Room counts the bytes from the address to the end: 1000 at the start, 500 in the middle, 1
    // at offset 999. Offset 1000 has room 0 yet is still found, so only FindBlock can tell a
    // block's end from an unknown address.
    for (Probe probe : {Probe{0, true, kSize}, Probe{kSize / 2, true, kSize / 2},
                        Probe{kSize - 1, true, 1}, Probe{kSize, true, 0}}) {
        kernel::BlockExtent extent{nullptr, 0};
        const bool found = kernel::FindBlock(p + probe.offset, &extent);
        EXPECT_EQ(found, probe.inside) << probe.offset;
        if (found) {
            EXPECT_EQ(extent.start, p);
            EXPECT_EQ(extent.size, kSize);
        }
        EXPECT_EQ(kernel::BlockRoom(p + probe.offset), probe.room) << probe.offset;
    }
    kernel::BlockExtent extent{};
    // The address before the block is computed as an integer, since C++ does not define pointer
    // arithmetic that leaves the front of an array.
    EXPECT_FALSE(kernel::FindBlock(
        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) - 1), &extent));
    EXPECT_FALSE(kernel::FindBlock(nullptr, &extent));

    GlobalFree(mem);
    EXPECT_FALSE(kernel::FindBlock(p, &extent)) << "a freed block is gone";
    EXPECT_EQ(kernel::BlockRoom(p), 0u);
}

// Each block's start and end belong to it alone: a size-0 block holds its one
// address, and the end of a block is never taken for the start of the next,
// also for large blocks whose memory is mapped back to back.
TEST_F(MemoryBlocks, FindBlockTellsNeighboursApart) {
    constexpr DWORD kFourMegabytes = 4u << 20;
    std::vector<HGLOBAL> blocks;
    for (DWORD size : {DWORD{16}, DWORD{0}, DWORD{24}, DWORD{0}, DWORD{40}, DWORD{100000},
                       kFourMegabytes, kFourMegabytes, kFourMegabytes, DWORD{0}}) {
        // All blocks stay live until the loops are done, so that they can lie next to one another
        // in memory.
        blocks.push_back(GlobalAlloc(kMoveable, size));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (HGLOBAL mem : blocks) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
        const DWORD size = GlobalSize(mem);
        // Were one block's end also the next one's start, a single address would have to give two
        // different extents and one of these checks would fail. For size 0 both addresses are the
        // same.
        for (const std::uint8_t* at : {p, p + size}) {
            kernel::BlockExtent extent{};
            ASSERT_TRUE(kernel::FindBlock(at, &extent)) << size;
            EXPECT_EQ(extent.start, p) << size;
            EXPECT_EQ(extent.size, size);
        }
        EXPECT_EQ(kernel::BlockRoom(p + size), 0u);
        GlobalUnlock(mem);
    }
    for (HGLOBAL mem : blocks) {
        GlobalFree(mem);
    }
}

TEST_F(MemoryBlocks, ResizedBlockIsFoundAtItsNewExtent) {
    HGLOBAL mem = GlobalAlloc(kMoveable, 10);
    ASSERT_NE(mem, nullptr);
    for (DWORD size : {DWORD{0}, DWORD{5000}, DWORD{6u << 20}, DWORD{3}}) {
        // Here the handle itself must stay the same through each resize. The address may change,
        // so it is fetched by a new lock in every round.
        ASSERT_EQ(GlobalReAlloc(mem, size, kMoveable), mem);
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
        EXPECT_EQ(kernel::BlockRoom(p), size);
        EXPECT_EQ(kernel::BlockRoom(p + size), 0u);
        GlobalUnlock(mem);
    }
    GlobalFree(mem);
}

TEST_F(MemoryBlocks, TrustedRangeBoundsMemoryOutsideBlocks) {
    std::vector<std::uint8_t> own(64);
    EXPECT_EQ(kernel::BlockRoom(own.data()), 0u) << "memory nobody vouches for";
    {
        // The declaration lasts as long as this object, so the inner braces decide when it ends.
        kernel::TrustedRange trusted(own.data(), own.size());
        ASSERT_TRUE(trusted.Declared());
        EXPECT_EQ(kernel::BlockRoom(own.data()), 64u);
        EXPECT_EQ(kernel::BlockRoom(own.data() + 60), 4u);
        EXPECT_EQ(kernel::BlockRoom(own.data() + 64), 0u);

        // Bytes 8 to 16 lie inside the declared 0 to 64. A refused range changes nothing, so its
        // object only reports that it was not declared.
        kernel::TrustedRange overlapping(own.data() + 8, 8);
        EXPECT_FALSE(overlapping.Declared());
        kernel::TrustedRange reaching(own.data() - 8, 8);
        EXPECT_FALSE(reaching.Declared()) << "its end is the start of the first";
    }
    EXPECT_EQ(kernel::BlockRoom(own.data()), 0u) << "the declaration has ended";

    HGLOBAL mem = GlobalAlloc(kMoveable, 32);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    kernel::TrustedRange inBlock(p + 4, 4);
    EXPECT_FALSE(inBlock.Declared()) << "a block is bounded by itself";
    // The room is 32 - 4 = 28, counted to the end of the block, and not the 4 bytes of the refused
    // range.
    EXPECT_EQ(kernel::BlockRoom(p + 4), 28u);
    GlobalUnlock(mem);
    GlobalFree(mem);
}

}  // namespace
