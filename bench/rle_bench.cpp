// One paint of the view's top left corner (800 x 600 of the display format)
// from RLE pictures whose few codes claim a huge size: the cost follows what
// is drawn, not the size the header claims. And one scroll step's strip of a
// large RLE picture beside the same picture stored plain.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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

// Times the paint of `rows` rows of 800 pixels from row `ySrc` of the picture
// (its rows `bits` bytes into the block) to row `yDest` of an 800 x 600
// bitmap of the display format; frees the picture.
void TimePaints(benchmark::State& state, HGLOBAL picture, DWORD bits, SHORT yDest, SHORT ySrc,
                SHORT rows) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 600);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(picture));
    for (auto _ : state) {
        benchmark::DoNotOptimize(StretchDIBits(dc, 0, yDest, 800, rows, 0, ySrc, 800, rows,
                                               p + bits, reinterpret_cast<const BITMAPINFO*>(p),
                                               DIB_RGB_COLORS, SRCCOPY));
    }
    GlobalUnlock(picture);
    GlobalFree(picture);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void Paint(benchmark::State& state, HGLOBAL picture, SHORT ySrc, SHORT rows) {
    TimePaints(state, picture, 48, 0, ySrc, rows);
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

// A 4000 x 4000 picture of short runs of many colours, as a photo reduced to
// 256 colours encodes, and the same picture stored plain: one strip of 800 x
// 16 pixels near the top of the picture, what one scroll step uncovers at
// normal size. The top rows come last in the codes.
constexpr std::int32_t kSide = 4000;

std::uint8_t RunColour(std::uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(*seed >> 24);
}

Bytes PhotoCodes() {
    Bytes c;
    std::uint32_t seed = 7;
    for (std::int32_t y = 0; y < kSide; ++y) {
        for (std::int32_t x = 0; x < kSide;) {
            std::int32_t run = 1 + static_cast<std::int32_t>(RunColour(&seed) % 12u);
            if (run > kSide - x)
                run = kSide - x;
            c.push_back(static_cast<std::uint8_t>(run));
            c.push_back(RunColour(&seed));
            x += run;
        }
        c.push_back(0);
        c.push_back(0);
    }
    c.push_back(0);
    c.push_back(1);
    return c;
}

HGLOBAL Photo8(bool rle) {
    const Bytes codes = PhotoCodes();
    Bytes b;
    for (std::uint32_t v :
         {40u, static_cast<std::uint32_t>(kSide), static_cast<std::uint32_t>(kSide),
          1u | (8u << 16), rle ? 1u : 0u, 0u, 0u, 0u, 256u, 0u}) {
        Put32(&b, v);
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        Put32(&b, i * 0x010101u);
    if (rle) {
        b.insert(b.end(), codes.begin(), codes.end());
    } else {
        // The same pixels, decoded by hand.
        std::size_t at = 0;
        for (std::int32_t y = 0; y < kSide; ++y) {
            std::int32_t x = 0;
            while (codes[at] != 0) {
                for (std::uint8_t n = 0; n < codes[at]; ++n, ++x)
                    b.push_back(codes[at + 1]);
                at += 2;
            }
            at += 2;
        }
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(b.size()));
    std::memcpy(GlobalLock(h), b.data(), b.size());
    GlobalUnlock(h);
    return h;
}

// Rows 600 to 615 from the top, to the bottom of the bitmap.
void PaintStrip(benchmark::State& state, bool rle) {
    TimePaints(state, Photo8(rle), 40 + 1024, 584, static_cast<SHORT>(kSide - 616), 16);
}

void BM_PaintStripRle8Photo4000(benchmark::State& state) {
    PaintStrip(state, true);
}
BENCHMARK(BM_PaintStripRle8Photo4000)->Unit(benchmark::kMicrosecond);

void BM_PaintStripPlain8Photo4000(benchmark::State& state) {
    PaintStrip(state, false);
}
BENCHMARK(BM_PaintStripPlain8Photo4000)->Unit(benchmark::kMicrosecond);

// The same strip from a BMP file named by PIXMEND_BENCH_RLE_FILE (a picture
// another program wrote), when that is set.
void BM_PaintStripFromFile(benchmark::State& state, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 14 + 40) {
        state.SkipWithError("not a BMP file");
        return;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(file.size() - 14));
    auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
    std::memcpy(p, file.data() + 14, file.size() - 14);
    BITMAPINFOHEADER header;
    std::memcpy(&header, p, sizeof header);
    GlobalUnlock(h);
    const std::uint32_t offBits =
        static_cast<std::uint32_t>(file[10]) | (static_cast<std::uint32_t>(file[11]) << 8) |
        (static_cast<std::uint32_t>(file[12]) << 16) | (static_cast<std::uint32_t>(file[13]) << 24);
    TimePaints(state, h, offBits - 14, 584, static_cast<SHORT>(header.biHeight - 616), 16);
}

// The limit of a paint that must find where the strip's rows begin: one
// read of the codes below them (taken in proportion to the rows), eight
// bytes at a time.
void BM_ReadCodesBelowStripLimit(benchmark::State& state, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 14 + 40) {
        state.SkipWithError("not a BMP file");
        return;
    }
    std::int32_t height = 0;
    std::memcpy(&height, file.data() + 14 + 8, 4);
    const std::size_t bytes = file.size() - 14 - 40 - 1024;
    const std::size_t below =
        height > 616
            ? static_cast<std::size_t>(static_cast<double>(bytes) * (height - 616) / height)
            : 0;
    const std::uint8_t* codes = file.data() + file.size() - bytes;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i + 8 <= below; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, codes + i, 8);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(below));
}

const bool kFileRegistered = [] {
    if (const char* path = std::getenv("PIXMEND_BENCH_RLE_FILE")) {
        benchmark::RegisterBenchmark("BM_PaintStripFromFile", BM_PaintStripFromFile,
                                     std::string(path))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_ReadCodesBelowStripLimit", BM_ReadCodesBelowStripLimit,
                                     std::string(path))
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
