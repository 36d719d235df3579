// The per-pixel calls (GetPixel, FillRect of one pixel with a solid brush)
// take a short path through a context's view of its target. They must give
// what the general path gives on any input, and follow every change of what
// a context draws on.
#include "platform/gdi/device.h"
#include "platform/gdi/display.h"
#include "platform/gdi/surface.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A coordinate for a rectangle's corner: mostly near the bitmap's edges and
// the ends of the 16-bit range, where short paths go wrong.
SHORT Coordinate(std::mt19937& rng, int side) {
    static constexpr int kSpecial[] = {-32768, -32767, -2, -1, 0, 1, 32766, 32767};
    const int pick = static_cast<int>(rng() % 10u);
    if (pick < 2)
        return static_cast<SHORT>(kSpecial[rng() % std::size(kSpecial)]);
    if (pick < 4) {
        const int edge = static_cast<int>(rng() % 2u) ? side : 0;
        return static_cast<SHORT>(edge + static_cast<int>(rng() % 5u) - 2);
    }
    return static_cast<SHORT>(static_cast<int>(rng() % static_cast<unsigned>(side + 6)) - 3);
}

// The far corner: mostly one pixel on, else empty, backwards, wider, or
// wrapped past the 16-bit range.
SHORT FarCoordinate(std::mt19937& rng, SHORT near) {
    static constexpr int kSteps[] = {1, 1, 1, 1, 1, 1, 0, -1, 2, 3};
    return static_cast<SHORT>(static_cast<std::uint16_t>(near + kSteps[rng() % std::size(kSteps)]));
}

COLORREF RandomColour(std::mt19937& rng) {
    switch (rng() % 4u) {
        case 0:
            return RGB(0, 0, 0);
        case 1:
            return kWhite;
        default:
            return static_cast<COLORREF>(rng() & 0xFFFFFFu);
    }
}

// One-pixel fills on a one-bit bitmap in a memory context (the short path)
// and on a one-bit surface through a context clipped to all of it (the
// general path): the same bits, the same results.
TEST(PerPixelPaths, OnePixelFillsMatchTheGeneralRoutineOnRandomInputs) {
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(1));
    constexpr SHORT kW = 37, kH = 29;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bits = CreateBitmap(kW, kH, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(memory, bits);
    gdi::Surface* surface = gdi::CreateSurface(kW, kH);
    ASSERT_NE(surface, nullptr);
    const RECT all{0, 0, kW, kH};
    HDC general = gdi::CreateSurfaceDC(surface, POINT{0, 0}, &all, 1);
    HDC read = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(memory, &all, white);
    FillRect(general, &all, white);
    DeleteObject(white);

    std::mt19937 rng(20240611);
    for (int round = 0; round < 40000; ++round) {
        RECT r;
        r.left = Coordinate(rng, kW);
        r.top = Coordinate(rng, kH);
        r.right = FarCoordinate(rng, r.left);
        r.bottom = FarCoordinate(rng, r.top);
        if (rng() % 64u == 0) {
            // A lane's carry: left or top -1 with the far corner 0.
            r.left = -1;
            r.right = 0;
            r.bottom = static_cast<SHORT>(r.top + 2);
        }
        const COLORREF colour = RandomColour(rng);
        HBRUSH a = CreateSolidBrush(colour);
        HBRUSH b = CreateSolidBrush(colour);
        ASSERT_EQ(FillRect(memory, &r, a), FillRect(general, &r, b));
        DeleteObject(a);
        DeleteObject(b);
        if (round % 500 == 0 || round == 39999) {
            for (SHORT y = 0; y < kH; ++y) {
                for (SHORT x = 0; x < kW; ++x) {
                    ASSERT_EQ(GetPixel(memory, x, y), GetPixel(read, x, y))
                        << "round " << round << " at " << x << "," << y << " after (" << r.left
                        << "," << r.top << "," << r.right << "," << r.bottom << ") colour "
                        << colour;
                }
            }
        }
    }
    gdi::ReleaseSurfaceDC(general);
    gdi::ReleaseSurfaceDC(read);
    gdi::DestroySurface(surface);
    SelectObject(memory, old);
    DeleteObject(bits);
    DeleteDC(memory);
    gdi::SetDisplayBitsPerPixel(24);
}

// GetPixel on wide bitmaps against the values SetPixel reports it stored,
// CLR_INVALID outside, at random places.
TEST(PerPixelPaths, PixelReadsMatchWhatWasStoredOnRandomInputs) {
    constexpr SHORT kW = 23, kH = 17;
    std::mt19937 rng(77);
    for (const UINT bitsPerPixel : {16u, 24u, 32u}) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(kW, kH, 1, bitsPerPixel, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        std::vector<COLORREF> model(static_cast<std::size_t>(kW) * kH);
        for (SHORT y = 0; y < kH; ++y) {
            for (SHORT x = 0; x < kW; ++x)
                model[static_cast<std::size_t>(y) * kW + x] = SetPixel(dc, x, y, RandomColour(rng));
        }
        for (int round = 0; round < 20000; ++round) {
            const SHORT x = Coordinate(rng, kW);
            const SHORT y = Coordinate(rng, kH);
            const bool inside = x >= 0 && x < kW && y >= 0 && y < kH;
            ASSERT_EQ(GetPixel(dc, x, y),
                      inside ? model[static_cast<std::size_t>(y) * kW + x] : CLR_INVALID)
                << bitsPerPixel << " bits at " << x << "," << y;
        }
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
}

// Brushes that are not in the short path's slots still fill: one in a far
// slot, a stock one, a system colour; a deleted one fills nothing.
TEST(PerPixelPaths, EveryKindOfBrushFillsOnePixel) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    std::vector<HBRUSH> held;
    for (int i = 0; i < 300; ++i)
        held.push_back(CreateSolidBrush(RGB(0, 0, 0)));
    HBRUSH far = CreateSolidBrush(kWhite);
    HBRUSH gone = CreateSolidBrush(kWhite);
    DeleteObject(gone);
    const struct {
        HBRUSH brush;
        SHORT result;
        COLORREF shown;
    } cases[] = {
        {far, 1, kWhite},
        {static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 1, kWhite},
        {reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)), 1, kWhite},
        {gone, 0, RGB(0, 0, 0)},
    };
    SHORT x = 0;
    for (const auto& c : cases) {
        RECT r{x, 0, static_cast<SHORT>(x + 1), 1};
        EXPECT_EQ(FillRect(dc, &r, c.brush), c.result) << x;
        EXPECT_EQ(GetPixel(dc, x, 0), c.shown) << x;
        ++x;
    }
    for (HBRUSH b : held)
        DeleteObject(b);
    DeleteObject(far);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// A wide bitmap of one colour.
HBITMAP Filled(COLORREF colour, SHORT w = 4, SHORT h = 4) {
    HBITMAP bmp = CreateBitmap(w, h, 1, 24, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

// Each change of what a context draws on shows in the next call through it,
// also right after a call that read through it the short way.
TEST(PerPixelPaths, CallsFollowEveryChangeOfTheTarget) {
    gdi::Surface* surface = gdi::CreateSurface(4, 4);
    ASSERT_NE(surface, nullptr);
    HDC whole = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
    ASSERT_EQ(GetPixel(whole, 1, 1), kWhite);

    // Another bitmap selected, and the first one back.
    HBITMAP red = Filled(kRed);
    HBITMAP blue = Filled(kBlue);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, red);
    EXPECT_EQ(GetPixel(memory, 1, 1), kRed);
    SelectObject(memory, blue);
    EXPECT_EQ(GetPixel(memory, 1, 1), kBlue);
    SelectObject(memory, red);
    EXPECT_EQ(GetPixel(memory, 1, 1), kRed);

    // A fill put off on the surface through another context.
    HDC other = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
    HBRUSH grey = CreateSolidBrush(kGrey);
    const RECT all{0, 0, 4, 4};
    ASSERT_EQ(GetPixel(whole, 1, 1), kWhite);
    gdi::DeferFillRect(other, &all, grey);
    EXPECT_EQ(GetPixel(whole, 1, 1), kGrey);
    DeleteObject(grey);
    gdi::ReleaseSurfaceDC(other);

    // The surface made larger: new pixels, in a new place.
    ASSERT_EQ(GetPixel(whole, 1, 1), kGrey);
    ASSERT_TRUE(gdi::ResizeSurface(surface, 300, 200));
    EXPECT_EQ(GetPixel(whole, 1, 1), kGrey);
    EXPECT_EQ(GetPixel(whole, 299, 199), kWhite);
    EXPECT_EQ(GetPixel(whole, 300, 199), CLR_INVALID);

    // An origin and a clip given to a context.
    gdi::DeviceContext* c = gdi::LookupDC(memory);
    ASSERT_NE(c, nullptr);
    c->origin = POINT{1, 0};
    EXPECT_EQ(GetPixel(memory, 3, 0), CLR_INVALID);
    c->origin = POINT{0, 0};
    EXPECT_EQ(GetPixel(memory, 3, 0), kRed);
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    SelectObject(memory, mono);
    HBRUSH white = CreateSolidBrush(kWhite);
    RECT pixel{2, 0, 3, 1};
    FillRect(memory, &pixel, white);
    EXPECT_EQ(GetPixel(memory, 2, 0), kWhite);
    c = gdi::LookupDC(memory);
    c->clip = {RECT{0, 0, 1, 1}};
    pixel = RECT{3, 0, 4, 1};
    FillRect(memory, &pixel, white);
    c = gdi::LookupDC(memory);
    c->clip.clear();
    EXPECT_EQ(GetPixel(memory, 3, 0), RGB(0, 0, 0));
    DeleteObject(white);

    // The surface gone from under its context.
    ASSERT_EQ(GetPixel(whole, 1, 1), kGrey);
    gdi::DestroySurface(surface);
    EXPECT_EQ(GetPixel(whole, 1, 1), CLR_INVALID);
    gdi::ReleaseSurfaceDC(whole);

    SelectObject(memory, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(mono);
    DeleteDC(memory);
}

}  // namespace
