// StretchDIBits onto a 1920 x 1080 display-format bitmap from a 4000 x 3000
// picture, at the view's scales, beside a plain copy of the same bytes.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kDstW = 1920, kDstH = 1080;
constexpr int kSrcW = 4000, kSrcH = 3000;

// A packed DIB in one block: header, table, rows of a varied pattern.
class Picture {
  public:
    explicit Picture(std::uint32_t bits) {
        const std::uint32_t colours = bits == 8 ? 256 : 0;
        const std::uint32_t rowBytes = ((kSrcW * bits + 31u) & ~31u) / 8u;
        const std::uint32_t size = 40 + 4 * colours + rowBytes * kSrcH;
        handle_ = GlobalAlloc(GMEM_MOVEABLE, size);
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        std::memset(data_, 0, 40);
        auto put = [&](std::uint32_t at, std::uint32_t v) { std::memcpy(data_ + at, &v, 4); };
        put(0, 40);
        put(4, kSrcW);
        put(8, kSrcH);
        put(12, 1u | (bits << 16));
        for (std::uint32_t i = 0; i < colours; ++i)
            put(40 + 4 * i, i * 0x010203u & 0xFFFFFFu);
        bits_ = data_ + 40 + 4 * colours;
        std::uint32_t seed = 12345;
        for (std::uint32_t i = 0; i < rowBytes * kSrcH; ++i) {
            seed = seed * 1103515245u + 12345u;
            bits_[i] = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    ~Picture() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }
    const void* Bits() const { return bits_; }

  private:
    HGLOBAL handle_;
    std::uint8_t* data_;
    std::uint8_t* bits_;
};

// Destination 1920 x 1080 from a source rectangle of wSrc x hSrc.
void Stretch(benchmark::State& state, std::uint32_t bits, int wSrc, int hSrc) {
    Picture picture(bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kDstW, kDstH);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    for (auto _ : state) {
        SHORT rows = StretchDIBits(dc, 0, 0, kDstW, kDstH, 0, 0, static_cast<SHORT>(wSrc),
                                   static_cast<SHORT>(hSrc), picture.Bits(), picture.Info(),
                                   DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["dst_pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kDstW) * kDstH, benchmark::Counter::kIsIterationInvariantRate);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// 1:1, 2x, 4x, 0.5x, and the fit scale 1440/4000 (the source rectangle that
// fills the destination at that scale).
void BM_Stretch8_1to1(benchmark::State& s) {
    Stretch(s, 8, kDstW, kDstH);
}
void BM_Stretch8_2x(benchmark::State& s) {
    Stretch(s, 8, kDstW / 2, kDstH / 2);
}
void BM_Stretch8_4x(benchmark::State& s) {
    Stretch(s, 8, kDstW / 4, kDstH / 4);
}
void BM_Stretch8_half(benchmark::State& s) {
    Stretch(s, 8, kDstW * 2, kDstH * 2);
}
void BM_Stretch8_fit(benchmark::State& s) {
    Stretch(s, 8, kDstW * 4000 / 1440, kDstH * 4000 / 1440);
}
void BM_Stretch24_1to1(benchmark::State& s) {
    Stretch(s, 24, kDstW, kDstH);
}
void BM_Stretch24_2x(benchmark::State& s) {
    Stretch(s, 24, kDstW / 2, kDstH / 2);
}
void BM_Stretch24_4x(benchmark::State& s) {
    Stretch(s, 24, kDstW / 4, kDstH / 4);
}
void BM_Stretch24_half(benchmark::State& s) {
    Stretch(s, 24, kDstW * 2, kDstH * 2);
}
void BM_Stretch24_fit(benchmark::State& s) {
    Stretch(s, 24, kDstW * 4000 / 1440, kDstH * 4000 / 1440);
}

BENCHMARK(BM_Stretch8_1to1);
BENCHMARK(BM_Stretch8_2x);
BENCHMARK(BM_Stretch8_4x);
BENCHMARK(BM_Stretch8_half);
BENCHMARK(BM_Stretch8_fit);
BENCHMARK(BM_Stretch24_1to1);
BENCHMARK(BM_Stretch24_2x);
BENCHMARK(BM_Stretch24_4x);
BENCHMARK(BM_Stretch24_half);
BENCHMARK(BM_Stretch24_fit);

// The physical limit: copying the destination's bytes once.
void BM_MemcpyDestination(benchmark::State& state) {
    const std::size_t bytes = std::size_t{kDstW} * kDstH * 4u;
    std::unique_ptr<std::uint8_t[]> a(new std::uint8_t[bytes]), b(new std::uint8_t[bytes]);
    std::memset(a.get(), 1, bytes);
    std::memset(b.get(), 2, bytes);
    for (auto _ : state) {
        std::memcpy(b.get(), a.get(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["dst_pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kDstW) * kDstH, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyDestination);

// The write limit: filling the destination with stores that bypass the
// cache, as the long rows are written.
void BM_StreamFillDestination(benchmark::State& state) {
    const std::size_t bytes = std::size_t{kDstW} * kDstH * 4u;
    std::unique_ptr<std::uint8_t[]> b(new std::uint8_t[bytes + 16]);
    std::memset(b.get(), 2, bytes + 16);
    auto* at = b.get() + (16u - reinterpret_cast<std::uintptr_t>(b.get()) % 16u) % 16u;
    for (auto _ : state) {
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi32(-1);
        for (std::size_t i = 0; i < bytes; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(at + i), v);
        _mm_sfence();
#else
        std::memset(at, 0xFF, bytes);
#endif
        benchmark::ClobberMemory();
    }
    state.counters["dst_pixels_per_s"] = benchmark::Counter(
        static_cast<double>(kDstW) * kDstH, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StreamFillDestination);

}  // namespace
