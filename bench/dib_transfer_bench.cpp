// SetDIBits then GetDIBits of a 4000 x 3000 24-bit picture through a
// 24-bit device bitmap.
#include "bench/limits.h"
#include "platform/gdi/device.h"
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kW = 4000, kH = 3000;

enum class Calls { Set, Get, Both };

// Each block is a packed DIB, a 40-byte header followed by the rows. Setup and release stay
// outside the timed loop, which holds only the chosen calls.
void Transfer(benchmark::State& state, Calls calls) {
    // Rows are padded to whole 32-bit words. Here 4000 * 24 = 96000 bits is already a multiple of
    // 32, which gives 12000 bytes a row and 36,000,040 bytes with the header.
    const std::uint32_t rowBytes = ((kW * 24u + 31u) & ~31u) / 8u;
    const std::uint32_t size = 40 + rowBytes * kH;
    HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE, size), out = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* src = static_cast<std::uint8_t*>(GlobalLock(in));
    auto* dst = static_cast<std::uint8_t*>(GlobalLock(out));
    // The header fields not set below stay zero, which among others means uncompressed rows.
    std::memset(src, 0, 40);
    auto put = [](std::uint8_t* p, std::uint32_t at, std::uint32_t v) {
        std::memcpy(p + at, &v, 4);
    };
    put(src, 0, 40);
    put(src, 4, kW);
    put(src, 8, kH);
    // Two 16-bit fields in one little-endian store: 1 plane in the low half, 24 bits per pixel in
    // the high half.
    put(src, 12, 1u | (24u << 16));
    for (std::uint32_t i = 40; i < size; ++i)
        src[i] = static_cast<std::uint8_t>(i * 7u);
    // GetDIBits takes the wanted size and format from the header it is given, so dst needs a
    // filled one before the loop.
    std::memcpy(dst, src, 40);
    HBITMAP bitmap = CreateBitmap(kW, kH, 1, 24, nullptr);
    for (auto _ : state) {
        SHORT a = 0, b = 0;
        if (calls != Calls::Get) {
            a = SetDIBits(nullptr, bitmap, 0, kH, src + 40, reinterpret_cast<BITMAPINFO*>(src),
                          DIB_RGB_COLORS);
        }
        if (calls != Calls::Set) {
            b = GetDIBits(nullptr, bitmap, 0, kH, dst + 40, reinterpret_cast<BITMAPINFO*>(dst),
                          DIB_RGB_COLORS);
        }
        benchmark::DoNotOptimize(a + b);
    }
    // Each iteration counts as 12 million pixels, also for Calls::Both, where the picture moves
    // twice.
    state.counters["pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kW) * kH, benchmark::Counter::kIsIterationInvariantRate);
    DeleteObject(bitmap);
    GlobalUnlock(in);
    GlobalUnlock(out);
    GlobalFree(in);
    GlobalFree(out);
}
void BM_SetGetDIBits24(benchmark::State& s) {
    Transfer(s, Calls::Both);
}
void BM_SetDIBits24(benchmark::State& s) {
    Transfer(s, Calls::Set);
}
void BM_GetDIBits24(benchmark::State& s) {
    Transfer(s, Calls::Get);
}
// The bound: the bytes both calls read and write moved by plain copies
// between memory of the same kinds, the DIB rows (36 MB) from block to
// block and the bitmap's pixels (48 MB) from bitmap to bitmap, once each;
// with ordinary stores and with stores that bypass the cache.
void CopySetGet(benchmark::State& state, bool streamed) {
    // Rows only, with no header: 12000 * 3000 = 36,000,000 bytes.
    const std::uint32_t dib = ((kW * 24u + 31u) & ~31u) / 8u * kH;
    HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE, dib), out = GlobalAlloc(GMEM_MOVEABLE, dib);
    auto* a = static_cast<std::uint8_t*>(GlobalLock(in));
    auto* b = static_cast<std::uint8_t*>(GlobalLock(out));
    HBITMAP from = CreateBitmap(kW, kH, 1, 24, nullptr), to = CreateBitmap(kW, kH, 1, 24, nullptr);
    const gdi::PixelBuffer* buffer = gdi::LookupBitmap(from);
    // The copies below treat the bitmap as one run of bytes from Row(0). The size must be at least
    // dib, or wide - dib would wrap around.
    const std::size_t wide = buffer->stride * static_cast<std::size_t>(buffer->height);
    std::uint8_t* c = buffer->Row(0);
    std::uint8_t* d = gdi::LookupBitmap(to)->Row(0);
    // Writing both blocks beforehand keeps their first-touch page faults out of the timing.
    std::memset(a, 1, dib);
    std::memset(b, 2, dib);
    for (auto _ : state) {
        if (streamed) {
            limits::StreamCopy(d, a, dib);  // read the rows, write a bitmap
            limits::StreamCopy(b, c, dib);
            // The first two copies cover only the first dib bytes of each bitmap. This one moves
            // the remaining 12 MB, so that all 48 MB are read from one and written to the other.
            limits::StreamCopy(d + dib, c + dib, wide - dib);
        } else {
            std::memcpy(d, a, dib);
            std::memcpy(b, c, dib);
            std::memcpy(d + dib, c + dib, wide - dib);
        }
        // Makes the compiler treat the copied bytes as used, so it cannot drop the copies.
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kW) * kH, benchmark::Counter::kIsIterationInvariantRate);
    // The pointers c and d lead into the bitmaps' own pixels, so the bitmaps may go only after the
    // loop.
    DeleteObject(from);
    DeleteObject(to);
    GlobalUnlock(in);
    GlobalUnlock(out);
    GlobalFree(in);
    GlobalFree(out);
}
void BM_CopySetGet(benchmark::State& s) {
    CopySetGet(s, false);
}
void BM_StreamCopySetGet(benchmark::State& s) {
    CopySetGet(s, true);
}

BENCHMARK(BM_SetGetDIBits24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySetGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCopySetGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDIBits24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDIBits24)->Unit(benchmark::kMillisecond);

}  // namespace
