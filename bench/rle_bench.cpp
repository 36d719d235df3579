// One paint of the view's top left corner (800 x 600 of the display format)
// from RLE pictures whose few codes claim a huge size: the cost follows what
// is drawn, not the size the header claims.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Header, black and white table, codes: one block as Open would make it.
HGLOBAL Picture(std::int32_t width, std::int32_t height, bool four, const Bytes& codes) {
    Bytes b;
    for (std::uint32_t v :
         {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
          1u | ((four ? 4u : 8u) << 16), four ? 2u : 1u, static_cast<std::uint32_t>(codes.size()),
          0u, 0u, 2u, 0u, 0u, 0xFFFFFFu}) {
        Put32(&b, v);
    }
    b.insert(b.end(), codes.begin(), codes.end());
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(b.size()));
    std::memcpy(GlobalLock(h), b.data(), b.size());
    GlobalUnlock(h);
    return h;
}

// `unit` repeated, then the end-of-bitmap code.
Bytes Codes(std::initializer_list<std::uint8_t> unit, int times) {
    Bytes c;
    for (int i = 0; i < times; ++i) {
        for (std::uint8_t v : unit)
            c.push_back(v);
    }
    c.push_back(0);
    c.push_back(1);
    return c;
}

void Paint(benchmark::State& state, HGLOBAL picture, SHORT ySrc, SHORT rows) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 600);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(picture));
    for (auto _ : state) {
        benchmark::DoNotOptimize(StretchDIBits(dc, 0, 0, 800, rows, 0, ySrc, 800, rows, p + 48,
                                               reinterpret_cast<const BITMAPINFO*>(p),
                                               DIB_RGB_COLORS, SRCCOPY));
    }
    GlobalUnlock(picture);
    GlobalFree(picture);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// 23 bytes of codes claiming 16384021 x 13 pixels at 4 bits.
void BM_PaintRle4Claim16Mx13(benchmark::State& state) {
    Paint(state, Picture(16384021, 13, true, Codes({255, 0x11, 0, 0}, 5)), 0, 13);
}
BENCHMARK(BM_PaintRle4Claim16Mx13)->Unit(benchmark::kMicrosecond);

// About a kilobyte of codes claiming 16384 x 16384 pixels at 8 bits.
void BM_PaintRle8Claim16Kx16K(benchmark::State& state) {
    Paint(state, Picture(16384, 16384, false, Codes({255, 1, 0, 0}, 250)), 16384 - 600, 600);
}
BENCHMARK(BM_PaintRle8Claim16Kx16K)->Unit(benchmark::kMicrosecond);

}  // namespace
