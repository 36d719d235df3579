// The per-pixel step of dithering to one bit: read a display-format pixel,
// make a brush of it, fill one pixel of a one-bit bitmap, delete the brush.
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr SHORT kW = 256, kH = 256;

// The program's loop over the pixels, with the four calls it makes.
template <auto Get, auto Create, auto Fill, auto Delete>
void Steps(benchmark::State& state, HDC colour, HDC mono) {
    std::int64_t pixels = 0;
    for (auto _ : state) {
        for (SHORT y = 0; y < kH; ++y) {
            for (SHORT x = 0; x < kW; ++x) {
                COLORREF c = Get(colour, x, y);
                HBRUSH brush = Create(c);
                RECT r;
                SetRect(&r, x, y, static_cast<SHORT>(x + 1), static_cast<SHORT>(y + 1));
                Fill(mono, &r, brush);
                Delete(brush);
            }
        }
        pixels += std::int64_t{kW} * kH;
    }
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}

void BM_DitherStep(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    HDC colour = CreateCompatibleDC(screen);
    HDC mono = CreateCompatibleDC(screen);
    HBITMAP colourBmp = CreateBitmap(kW, kH, static_cast<UINT>(GetDeviceCaps(colour, PLANES)),
                                     static_cast<UINT>(GetDeviceCaps(colour, BITSPIXEL)), nullptr);
    HBITMAP monoBmp = CreateBitmap(kW, kH, 1, 1, nullptr);
    if (!colourBmp || !monoBmp) {
        state.SkipWithError("no bitmaps");
        return;
    }
    HGDIOBJ oldColour = SelectObject(colour, colourBmp);
    HGDIOBJ oldMono = SelectObject(mono, monoBmp);
    // A gradient so that the pattern has work to do.
    for (SHORT y = 0; y < kH; ++y) {
        for (SHORT x = 0; x < kW; ++x) {
            SetPixel(
                colour, x, y,
                RGB(static_cast<BYTE>(x), static_cast<BYTE>(y), static_cast<BYTE>((x + y) / 2)));
        }
    }
    Steps<GetPixel, CreateSolidBrush, FillRect, DeleteObject>(state, colour, mono);
    benchmark::DoNotOptimize(GetPixel(mono, 0, 0));
    SelectObject(colour, oldColour);
    SelectObject(mono, oldMono);
    DeleteObject(colourBmp);
    DeleteObject(monoBmp);
    DeleteDC(colour);
    DeleteDC(mono);
    ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_DitherStep);

// The limit of the step as the program makes it: the same loop and four
// out-of-line calls with the same arguments that do next to nothing.
[[gnu::noipa]] COLORREF NoGetPixel(HDC, SHORT x, SHORT y) {
    return static_cast<COLORREF>(x ^ y);
}
[[gnu::noipa]] HBRUSH NoCreateSolidBrush(COLORREF colour) {
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(colour) | 0x10u);
}
[[gnu::noipa]] SHORT NoFillRect(HDC, const RECT* r, HBRUSH) {
    return r->left;
}
[[gnu::noipa]] BOOL NoDeleteObject(HGDIOBJ) {
    return TRUE;
}

void BM_DitherCallsAlone(benchmark::State& state) {
    Steps<NoGetPixel, NoCreateSolidBrush, NoFillRect, NoDeleteObject>(
        state, reinterpret_cast<HDC>(std::uintptr_t{0x100}),
        reinterpret_cast<HDC>(std::uintptr_t{0x200}));
}
BENCHMARK(BM_DitherCallsAlone);

}  // namespace
