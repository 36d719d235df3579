// SetDIBits then GetDIBits of a 4000 x 3000 24-bit picture through a
// 24-bit device bitmap.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kW = 4000, kH = 3000;

enum class Calls { Set, Get, Both };

void Transfer(benchmark::State& state, Calls calls) {
    const std::uint32_t rowBytes = ((kW * 24u + 31u) & ~31u) / 8u;
    const std::uint32_t size = 40 + rowBytes * kH;
    HGLOBAL in = GlobalAlloc(GMEM_MOVEABLE, size), out = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* src = static_cast<std::uint8_t*>(GlobalLock(in));
    auto* dst = static_cast<std::uint8_t*>(GlobalLock(out));
    std::memset(src, 0, 40);
    auto put = [](std::uint8_t* p, std::uint32_t at, std::uint32_t v) {
        std::memcpy(p + at, &v, 4);
    };
    put(src, 0, 40);
    put(src, 4, kW);
    put(src, 8, kH);
    put(src, 12, 1u | (24u << 16));
    for (std::uint32_t i = 40; i < size; ++i)
        src[i] = static_cast<std::uint8_t>(i * 7u);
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
// The physical limit: copying the bytes both calls read and write, the DIB
// rows (36 MB) and the bitmap (48 MB), once each.
void BM_MemcpySetGet(benchmark::State& state) {
    const std::size_t dib = std::size_t{(kW * 24u + 31u) & ~31u} / 8u * kH;
    const std::size_t wide = std::size_t{kW} * kH * 4u;
    std::unique_ptr<std::uint8_t[]> a(new std::uint8_t[dib]), b(new std::uint8_t[dib]);
    std::unique_ptr<std::uint8_t[]> c(new std::uint8_t[wide]), d(new std::uint8_t[wide]);
    std::memset(a.get(), 1, dib);
    std::memset(b.get(), 2, dib);
    std::memset(c.get(), 3, wide);
    std::memset(d.get(), 4, wide);
    for (auto _ : state) {
        std::memcpy(b.get(), a.get(), dib);
        std::memcpy(d.get(), c.get(), wide);
        benchmark::ClobberMemory();
    }
    state.counters["pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kW) * kH, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_SetGetDIBits24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySetGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDIBits24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDIBits24)->Unit(benchmark::kMillisecond);

}  // namespace
