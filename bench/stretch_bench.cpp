// StretchDIBits from a 4000 x 3000 picture onto a display-format bitmap at
// the view's five modes in a 1920 x 1080 client (what a full repaint draws),
// beside the limits of writing the destination's bytes. Rates count the
// pixels drawn.
#include "bench/limits.h"
#include "platform/gdi/device.h"
#include "platform/gdi/stretch_path.h"
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kClientW = 1920, kClientH = 1080;
constexpr int kSrcW = 4000, kSrcH = 3000;

// A packed DIB in one block: header, table, rows of a varied pattern.
class Picture {
  public:
    Picture(std::uint32_t bits, int width = kSrcW, int height = kSrcH) {
        const std::uint32_t colours = bits == 8 ? 256 : 0;
        const std::uint32_t rowBytes = ((width * bits + 31u) & ~31u) / 8u;
        const std::uint32_t size = 40 + 4 * colours + rowBytes * static_cast<std::uint32_t>(height);
        handle_ = GlobalAlloc(GMEM_MOVEABLE, size);
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        std::memset(data_, 0, 40);
        auto put = [&](std::uint32_t at, std::uint32_t v) { std::memcpy(data_ + at, &v, 4); };
        put(0, 40);
        put(4, static_cast<std::uint32_t>(width));
        put(8, static_cast<std::uint32_t>(height));
        put(12, 1u | (bits << 16));
        for (std::uint32_t i = 0; i < colours; ++i)
            put(40 + 4 * i, i * 0x010203u & 0xFFFFFFu);
        bits_ = data_ + 40 + 4 * colours;
        std::uint32_t seed = 12345;
        for (std::uint32_t i = 0; i < size - 40 - 4 * colours; ++i) {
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

// A memory context on a display-format bitmap of width x height.
class Destination {
  public:
    Destination(int width, int height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ =
            CreateCompatibleBitmap(dc_, static_cast<SHORT>(width), static_cast<SHORT>(height));
        old_ = SelectObject(dc_, bitmap_);
        SetStretchBltMode(dc_, COLORONCOLOR);
    }
    ~Destination() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    gdi::PixelBuffer& Buffer() const { return *gdi::LookupBitmap(bitmap_); }
    std::uint8_t* Memory() const { return Buffer().Row(0); }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

struct Geometry {
    int dstW, dstH;  // drawn at (0, 0)
    int srcW, srcH;  // from (0, 0)
    int targetW = kClientW, targetH = kClientH;
};

void SetRate(benchmark::State& state, double pixels) {
    state.counters["dst_pixels_per_s"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Which stores wide destinations get: chosen by size, or forced one way to
// show what the choice gains.
enum class Stores { Chosen, Streamed, Cached };

void Stretch(benchmark::State& state, std::uint32_t bits, const Geometry& g,
             Stores stores = Stores::Chosen) {
    gdi::SetStreamingThreshold(stores == Stores::Streamed ? 1u
                               : stores == Stores::Cached ? SIZE_MAX
                                                          : 0u);
    Picture picture(bits);
    Destination dst(g.targetW, g.targetH);
    for (auto _ : state) {
        SHORT rows =
            StretchDIBits(dst.dc(), 0, 0, static_cast<SHORT>(g.dstW), static_cast<SHORT>(g.dstH), 0,
                          0, static_cast<SHORT>(g.srcW), static_cast<SHORT>(g.srcH), picture.Bits(),
                          picture.Info(), DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(gdi::StretchPathName(gdi::LastStretchPath()));
    SetRate(state, static_cast<double>(g.dstW) * g.dstH);
    gdi::SetStreamingThreshold(0);
}

// The view's modes on a 4000 x 3000 picture in a 1920 x 1080 client: the
// source rectangle that fills the client, and for Fit the whole picture in
// 1440 x 1080.
constexpr Geometry kNormal{kClientW, kClientH, kClientW, kClientH};
constexpr Geometry kZoom200{kClientW, kClientH, kClientW / 2, kClientH / 2};
constexpr Geometry kZoom400{kClientW, kClientH, kClientW / 4, kClientH / 4};
constexpr Geometry kShrink50{kClientW, kClientH, kClientW * 2, kClientH * 2};
constexpr Geometry kFit{kClientW * 3 / 4, kClientH, kSrcW, kSrcH};
// 50 % with one more source column: no longer exactly 2:1, so the general
// gather draws it.
constexpr Geometry kShrink50General{kClientW, kClientH, kClientW * 2 + 1, kClientH * 2};
// 400 % onto a destination four times the client on each side, larger than
// the caches.
constexpr Geometry kZoom400Large{kClientW * 4, kClientH * 4, kClientW,
                                 kClientH,     kClientW * 4, kClientH * 4};

void BM_Stretch8_Normal(benchmark::State& s) {
    Stretch(s, 8, kNormal);
}
void BM_Stretch8_Zoom200(benchmark::State& s) {
    Stretch(s, 8, kZoom200);
}
void BM_Stretch8_Zoom400(benchmark::State& s) {
    Stretch(s, 8, kZoom400);
}
void BM_Stretch8_Shrink50(benchmark::State& s) {
    Stretch(s, 8, kShrink50);
}
void BM_Stretch8_Fit(benchmark::State& s) {
    Stretch(s, 8, kFit);
}
void BM_Stretch24_Normal(benchmark::State& s) {
    Stretch(s, 24, kNormal);
}
void BM_Stretch24_Zoom200(benchmark::State& s) {
    Stretch(s, 24, kZoom200);
}
void BM_Stretch24_Zoom400(benchmark::State& s) {
    Stretch(s, 24, kZoom400);
}
void BM_Stretch24_Shrink50(benchmark::State& s) {
    Stretch(s, 24, kShrink50);
}
void BM_Stretch24_Fit(benchmark::State& s) {
    Stretch(s, 24, kFit);
}
void BM_Stretch24_Shrink50General(benchmark::State& s) {
    Stretch(s, 24, kShrink50General);
}
void BM_Stretch24_Zoom400Large(benchmark::State& s) {
    Stretch(s, 24, kZoom400Large);
}
void BM_Stretch24_Zoom400Streamed(benchmark::State& s) {
    Stretch(s, 24, kZoom400, Stores::Streamed);
}
void BM_Stretch24_Zoom400LargeCached(benchmark::State& s) {
    Stretch(s, 24, kZoom400Large, Stores::Cached);
}

BENCHMARK(BM_Stretch8_Normal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch8_Zoom200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch8_Zoom400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch8_Shrink50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch8_Fit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Normal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Zoom200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Zoom400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Shrink50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Fit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Shrink50General)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Zoom400Large)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Zoom400Streamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch24_Zoom400LargeCached)->Unit(benchmark::kMicrosecond);

// The limits, on the same kind of destination: every drawn pixel is written
// once, so no stretch onto it can beat filling it; the fill is done with
// ordinary stores (which keep a destination that fits in the cache there)
// and with stores that bypass the cache.
void FillDestination(benchmark::State& state, const Geometry& g, bool streamed) {
    Destination dst(g.targetW, g.targetH);
    const gdi::PixelBuffer& b = dst.Buffer();
    const std::size_t bytes = b.stride * static_cast<std::size_t>(b.height);
    std::uint8_t* pixels = dst.Memory();
    std::uint32_t value = 0xFF000000u;
    for (auto _ : state) {
        if (streamed) {
            limits::StreamFill(pixels, value, bytes);
        } else {
            limits::Fill(pixels, value, bytes);
        }
        value ^= 0x00FFFFFFu;
        benchmark::ClobberMemory();
    }
    SetRate(state, static_cast<double>(b.width) * b.height);
}
void BM_FillDestination(benchmark::State& s) {
    FillDestination(s, kNormal, false);
}
void BM_StreamFillDestination(benchmark::State& s) {
    FillDestination(s, kNormal, true);
}
void BM_FillDestinationLarge(benchmark::State& s) {
    FillDestination(s, kZoom400Large, false);
}
void BM_StreamFillDestinationLarge(benchmark::State& s) {
    FillDestination(s, kZoom400Large, true);
}
BENCHMARK(BM_FillDestination)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamFillDestination)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillDestinationLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamFillDestinationLarge)->Unit(benchmark::kMicrosecond);

}  // namespace
