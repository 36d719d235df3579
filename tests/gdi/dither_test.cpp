// The brush realisation on a one-bit bitmap: the 8 x 8 ordered pattern.
#include "platform/gdi/display.h"
#include "platform/gdi/surface.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks how solid brushes come out on one-bit and four-bit targets: an 8 x 8 pattern of black and
// white on one bit, a single nearest colour on four. The fixture draws pixels singly through
// FillRect and reads them back with GetPixel, so its tests can count white bits and compare tiles
// with a large fill. Two further tests repeat the comparison on display surfaces with origins, a
// clip and a put-off fill, and one fills a four-bit bitmap. These three change the display depth
// before making their targets and set 24 bits at the end.
class OneBit : public ::testing::Test {
  protected:
    static constexpr SHORT kSide = 24;
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(kSide, kSide, 1, 1, nullptr);
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(bmp, nullptr);
        old = SelectObject(dc, bmp);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // The program's per-pixel step.
    void Dot(SHORT x, SHORT y, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r;
        // The right and bottom edges are excluded, so x + 1 and y + 1 enclose exactly one pixel.
        SetRect(&r, x, y, x + 1, y + 1);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    int Bit(SHORT x, SHORT y) { return GetPixel(dc, x, y) == RGB(255, 255, 255) ? 1 : 0; }
    // Draws and reads one whole tile at the origin, giving 0 to 64. Each dot replaces the old bit,
    // so earlier calls do not affect the count.
    int WhiteCount(COLORREF colour) {
        int n = 0;
        for (SHORT y = 0; y < 8; ++y) {
            for (SHORT x = 0; x < 8; ++x) {
                Dot(x, y, colour);
                n += Bit(x, y);
            }
        }
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(OneBit, BlackWhiteAndGreys) {
    EXPECT_EQ(WhiteCount(RGB(0, 0, 0)), 0);
    EXPECT_EQ(WhiteCount(RGB(255, 255, 255)), 64);
    // Mid grey should light about half of the 64 bits; the limits accept 17 to 47, so the exact
    // thresholds of the pattern stay free.
    int mid = WhiteCount(RGB(128, 128, 128));
    EXPECT_GT(mid, 16);
    EXPECT_LT(mid, 48);
    // Brighter never gives fewer white bits.
    int previous = 0;
    for (int v = 0; v <= 255; v += 15) {
        int n = WhiteCount(RGB(BYTE(v), BYTE(v), BYTE(v)));
        EXPECT_GE(n, previous) << v;
        previous = n;
    }
    // A faint colour is not black, a near-white one not white.
    EXPECT_GT(WhiteCount(RGB(16, 16, 16)), 0);
    EXPECT_LT(WhiteCount(RGB(240, 240, 240)), 64);
}

TEST_F(OneBit, PatternRepeatsEveryEightPixels) {
    const COLORREF colours[] = {RGB(128, 128, 128), RGB(30, 200, 90), RGB(200, 40, 40)};
    for (COLORREF c : colours) {
        for (SHORT y = 0; y < 8; ++y) {
            for (SHORT x = 0; x < 8; ++x) {
                Dot(x, y, c);
                Dot(x + 8, y + 8, c);
                Dot(x + 16, y, c);
                EXPECT_EQ(Bit(x, y), Bit(x + 8, y + 8));
                EXPECT_EQ(Bit(x, y), Bit(x + 16, y));
            }
        }
    }
}

TEST_F(OneBit, LargeFillMatchesPerPixelDots) {
    const COLORREF grey = RGB(100, 100, 100);
    HBRUSH brush = CreateSolidBrush(grey);
    // None of the edges is a multiple of 8, so a pattern counted from the rectangle's corner would
    // differ from the dots, which each have their own corner.
    RECT r{3, 2, 20, 21};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    int big[kSide][kSide];
    for (SHORT y = 0; y < kSide; ++y) {
        for (SHORT x = 0; x < kSide; ++x)
            big[y][x] = Bit(x, y);
    }
    for (SHORT y = 2; y < 21; ++y) {
        for (SHORT x = 3; x < 20; ++x) {
            Dot(x, y, grey);
            EXPECT_EQ(Bit(x, y), big[y][x]) << x << "," << y;
        }
    }
    EXPECT_EQ(big[0][0], 0);  // outside the rectangle: untouched
}

TEST(DitherAnchor, AtTheTargetOriginNotTheContextOrigin) {
    // A surface context with origin (3, 5) draws the pattern of target
    // pixel (x + 3, y + 5), the same bits as a memory context there.
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(1));
    gdi::Surface* s = gdi::CreateSurface(16, 16);
    ASSERT_NE(s, nullptr);
    HDC sdc = gdi::CreateSurfaceDC(s, POINT{3, 5}, nullptr, 0);
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(16, 16, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    RECT all{0, 0, 16, 16};
    FillRect(mem, &all, grey);
    RECT some{0, 0, 8, 8};
    // Context pixels 0 to 7 land on target columns 3 to 10 and rows 5 to 12, the area compared
    // below.
    FillRect(sdc, &some, grey);
    // With origin (0, 0) its coordinates are target pixels, so one x and y serve both reads.
    HDC whole = gdi::CreateSurfaceDC(s, POINT{0, 0}, nullptr, 0);
    for (SHORT y = 5; y < 13; ++y) {
        for (SHORT x = 3; x < 11; ++x)
            EXPECT_EQ(GetPixel(whole, x, y), GetPixel(mem, x, y));
    }
    DeleteObject(grey);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    gdi::ReleaseSurfaceDC(sdc);
    gdi::ReleaseSurfaceDC(whole);
    gdi::DestroySurface(s);
    gdi::SetDisplayBitsPerPixel(24);
}

TEST(BrushOnColourTargets, NearestColourNoDither) {
    gdi::SetDisplayBitsPerPixel(4);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bmp);
    // At four bits the expected result is one flat grey, 128, in all 64 pixels; a dither would mix
    // neighbours.
    HBRUSH brush = CreateSolidBrush(RGB(120, 120, 120));
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    for (SHORT y = 0; y < 8; ++y) {
        for (SHORT x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), RGB(128, 128, 128));
    }
    // A class background brush: system colour index + 1.
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(255, 255, 255));
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    gdi::SetDisplayBitsPerPixel(24);
}

// The per-pixel step takes a short path on an unclipped one-bit target and
// the general one everywhere else: a clipped context, a put-off fill. Each
// draws exactly where its context maps it, the bits of one large fill of the
// same colour at the same target pixels, and leaves the rest alone.
TEST(PerPixelStep, EveryPathGivesTheLargeFillsBits) {
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(1));
    constexpr SHORT kSide = 16;
    const COLORREF grey = RGB(90, 140, 60);
    const COLORREF white = RGB(255, 255, 255);
    const RECT all{0, 0, kSide, kSide};
    HDC reference = CreateCompatibleDC(nullptr);
    HBITMAP refBits = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    HGDIOBJ oldRef = SelectObject(reference, refBits);
    HBRUSH brush = CreateSolidBrush(grey);
    // This one large fill from (0, 0) supplies the expected bit for each target pixel in the
    // cases.
    FillRect(reference, &all, brush);
    DeleteObject(brush);

    gdi::Surface* surface = gdi::CreateSurface(kSide, kSide);
    ASSERT_NE(surface, nullptr);
    HDC whole = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP memBits = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    HGDIOBJ oldMem = SelectObject(memory, memBits);
    // In context coordinates: with origin (2, 3) it becomes {2, 3, 8, 23}, and the 16-pixel
    // surface cuts the bottom to 16.
    const RECT clip{0, 0, 6, 20};
    struct Case {
        const char* name;
        HDC dc;
        bool putOff;    // a white background fill put off first
        RECT dots;      // context coordinates dotted one by one
        RECT expected;  // target pixels that then show the pattern
    };
    // Dots from -1 to 16 try pixels beyond each side of the target. The last case shows the
    // mapping: context {0, 0, 4, 4} plus origin (1, 2) gives {1, 2, 5, 6}.
    const Case cases[] = {
        {"memory context", memory, false, {-1, -1, 17, 17}, all},
        {"surface with origin (2, 3) and a clip",
         gdi::CreateSurfaceDC(surface, POINT{2, 3}, &clip, 1),
         false,
         {-1, -1, 17, 17},
         {2, 3, 8, 16}},
        {"surface over a put-off fill",
         gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0),
         true,
         {0, 0, 4, 4},
         {0, 0, 4, 4}},
        {"surface with origin (1, 2)",
         gdi::CreateSurfaceDC(surface, POINT{1, 2}, nullptr, 0),
         false,
         {0, 0, 4, 4},
         {1, 2, 5, 6}},
    };
    for (const Case& c : cases) {
        HBRUSH background = CreateSolidBrush(white);
        // The memory bitmap is read through its own context, the surface through the one with
        // origin (0, 0), so tx and ty are target pixels.
        HDC read = c.dc == memory ? memory : whole;
        // Three cases share one surface, so each starts by painting out the dots of the one
        // before.
        FillRect(read, &all, background);
        if (c.putOff)
            gdi::DeferFillRect(c.dc, &all, background);
        // The brush goes while the put-off fill may still be waiting. Its white must end up
        // beneath the dots; carried out later, it would wipe them out.
        DeleteObject(background);
        for (SHORT y = c.dots.top; y < c.dots.bottom; ++y) {
            for (SHORT x = c.dots.left; x < c.dots.right; ++x) {
                HBRUSH dot = CreateSolidBrush(grey);
                RECT r;
                SetRect(&r, x, y, static_cast<SHORT>(x + 1), static_cast<SHORT>(y + 1));
                // The result is 1 even for a dot wholly outside the target or the clip.
                EXPECT_EQ(FillRect(c.dc, &r, dot), 1) << c.name;
                DeleteObject(dot);
            }
        }
        for (SHORT ty = 0; ty < kSide; ++ty) {
            for (SHORT tx = 0; tx < kSide; ++tx) {
                const POINT p{tx, ty};
                EXPECT_EQ(GetPixel(read, tx, ty),
                          PtInRect(&c.expected, p) ? GetPixel(reference, tx, ty) : white)
                    << c.name << " at " << tx << "," << ty;
            }
        }
    }
    // A deleted brush fills nothing.
    HBRUSH gone = CreateSolidBrush(RGB(0, 0, 0));
    DeleteObject(gone);
    const RECT one{0, 0, 1, 1};
    EXPECT_EQ(FillRect(memory, &one, gone), 0);
    for (const Case& c : cases) {
        if (c.dc != memory)
            gdi::ReleaseSurfaceDC(c.dc);
    }
    gdi::ReleaseSurfaceDC(whole);
    gdi::DestroySurface(surface);
    // The earlier bitmap goes back first because a selected bitmap cannot be deleted.
    SelectObject(memory, oldMem);
    DeleteObject(memBits);
    DeleteDC(memory);
    SelectObject(reference, oldRef);
    DeleteObject(refBits);
    DeleteDC(reference);
    gdi::SetDisplayBitsPerPixel(24);
}

}  // namespace
