// Window surfaces: clipping of their contexts, scrolling, resizing, export.
#include "platform/gdi/device.h"
#include "platform/gdi/display.h"
#include "platform/gdi/surface.h"
#include "platform/win16.h"
#include "tests/gdi/heap_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The fixture pairs a 12 x 10 surface with an unclipped context whose (0, 0) is the surface's (0,
// 0), so test coordinates through `whole` are surface coordinates. Tests that draw through a
// shifted or clipped context read the result back through `whole`.
class SurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        surface = gdi::CreateSurface(12, 10);
        ASSERT_NE(surface, nullptr);
        whole = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
        ASSERT_NE(whole, nullptr);
    }
    // The context goes before the surface it draws on. The display depth is global state that
    // outlives a test, so it returns to 24 bits here for the tests that follow.
    void TearDown() override {
        gdi::ReleaseSurfaceDC(whole);
        gdi::DestroySurface(surface);
        gdi::SetDisplayBitsPerPixel(24);
    }
    // The brush can be deleted at once because FillRect has finished with it. Right and bottom
    // edges are exclusive: {0, 0, 1, 1} paints one pixel.
    void Paint(HDC dc, RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Outside the surface this gives CLR_INVALID, which the resize test uses to see that a pixel
    // is gone.
    COLORREF At(SHORT x, SHORT y) { return GetPixel(whole, x, y); }
    gdi::Surface* surface = nullptr;
    HDC whole = nullptr;
};

TEST_F(SurfaceTest, NewSurfacesAreWhite) {
    EXPECT_EQ(gdi::SurfaceWidth(surface), 12);
    EXPECT_EQ(gdi::SurfaceHeight(surface), 10);
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(11, 9), kWhite);
    EXPECT_EQ(gdi::CreateSurface(0, 5), nullptr);
    EXPECT_EQ(gdi::CreateSurface(5, -1), nullptr);
}

TEST_F(SurfaceTest, ContextOriginAndClipRectangles) {
    // Context (0, 0) is surface (2, 1); clip to two rectangles of context
    // coordinates, one of them partly off the surface.
    const RECT clip[] = {{0, 0, 2, 2}, {8, 7, 20, 20}};
    // The origin (2, 1) is added to both rectangles. {0, 0, 2, 2} becomes surface columns 2-3 and
    // rows 1-2; {8, 7, 20, 20} starts at (10, 8) and is cut by the surface edges to columns 10-11
    // and rows 8-9.
    HDC dc = gdi::CreateSurfaceDC(surface, POINT{2, 1}, clip, 2);
    ASSERT_NE(dc, nullptr);
    Paint(dc, RECT{-10, -10, 100, 100}, kBlack);
    for (SHORT y = 0; y < 10; ++y) {
        for (SHORT x = 0; x < 12; ++x) {
            bool inFirst = x >= 2 && x < 4 && y >= 1 && y < 3;
            bool inSecond = x >= 10 && y >= 8;
            EXPECT_EQ(At(x, y), inFirst || inSecond ? kBlack : kWhite) << x << "," << y;
        }
    }
    // The same clip applies to every drawing call.
    SetPixel(dc, 5, 5, kBlack);
    // Context (5, 5) is surface (7, 6), which lies in neither rectangle. Reading through the
    // clipped context obeys the clip too: a pixel outside it gives CLR_INVALID although the
    // surface has that pixel.
    EXPECT_EQ(At(7, 6), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 5, 5), CLR_INVALID);
    gdi::ReleaseSurfaceDC(dc);
}

TEST_F(SurfaceTest, ClipWhollyOutsideDrawsNothing) {
    const RECT clip[] = {{50, 50, 60, 60}};
    // A clip that misses the surface still yields a usable context, so callers need no special
    // case for a window that is wholly hidden.
    HDC dc = gdi::CreateSurfaceDC(surface, POINT{0, 0}, clip, 1);
    ASSERT_NE(dc, nullptr);
    Paint(dc, RECT{0, 0, 12, 10}, kBlack);
    Rectangle(dc, 0, 0, 12, 10);
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(DeleteDC(dc), TRUE);
}

TEST_F(SurfaceTest, ScrollMovesPixelsInsideTheArea) {
    SetPixel(whole, 3, 3, kBlack);
    SetPixel(whole, 0, 5, kBlack);
    SetPixel(whole, 10, 3, kBlack);  // outside the area
    // Each pixel moves 2 right and 1 up, with both source and destination inside the area: (3, 3)
    // lands on (5, 2) and (0, 5) on (2, 4). Pixel (0, 5) would take its value from (-2, 6), which
    // is outside the area, so it stays black.
    gdi::ScrollSurface(surface, RECT{0, 0, 8, 10}, 2, -1);
    EXPECT_EQ(At(5, 2), kBlack);
    EXPECT_EQ(At(3, 3), kWhite);  // covered by the white pixel from (1, 4)
    EXPECT_EQ(At(2, 4), kBlack);
    EXPECT_EQ(At(0, 5), kBlack);  // uncovered pixels keep their values
    EXPECT_EQ(At(10, 3), kBlack);
    EXPECT_EQ(At(12 - 1, 2), kWhite);
    // Moves wholly out of the area change nothing; areas off the surface are cut.
    gdi::ScrollSurface(surface, RECT{0, 0, 8, 10}, 9, 0);
    EXPECT_EQ(At(5, 2), kBlack);
    // The area is first cut to the whole surface, so the move by 4 rows takes (5, 2) to (5, 6) and
    // also carries (10, 3), which the earlier scrolls left alone, to (10, 7).
    gdi::ScrollSurface(surface, RECT{-100, -100, 100, 100}, 0, 4);
    EXPECT_EQ(At(5, 6), kBlack);
    EXPECT_EQ(At(10, 7), kBlack);
}

TEST_F(SurfaceTest, ResizeKeepsTheSharedArea) {
    SetPixel(whole, 1, 1, kBlack);
    SetPixel(whole, 11, 9, kBlack);
    // Going from 12 x 10 to 20 x 5 leaves 12 x 5 shared: (1, 1) survives, (15, 4) is a new column,
    // and (11, 9) is below the last row.
    ASSERT_TRUE(gdi::ResizeSurface(surface, 20, 5));
    EXPECT_EQ(gdi::SurfaceWidth(surface), 20);
    EXPECT_EQ(gdi::SurfaceHeight(surface), 5);
    EXPECT_EQ(At(1, 1), kBlack);  // an existing context sees the new pixels
    EXPECT_EQ(At(15, 4), kWhite);
    EXPECT_EQ(At(11, 9), CLR_INVALID);
    // A refused size must leave the surface as it was, not half changed.
    EXPECT_FALSE(gdi::ResizeSurface(surface, 0, 5));
    EXPECT_EQ(gdi::SurfaceWidth(surface), 20);
}

// Every pixel after a resize, at a true-colour and a palette display: the
// area both sizes share keeps its pixels, all others are white.
TEST(SurfaceResize, EveryNewPixelIsKeptOrWhite) {
    struct Case {
        int width, height;
    };
    // The sizes grow both sides, shrink both, grow the height alone, grow the width alone, and
    // grow both far beyond the old size.
    const Case cases[] = {{20, 15}, {5, 4}, {12, 30}, {30, 10}, {300, 400}};
    const COLORREF dark = RGB(10, 20, 30);
    for (int bits : {24, 8}) {
        // The depth is set before the surface is created, since a surface takes its pixel format
        // from the display.
        ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(bits));
        for (const Case& c : cases) {
            gdi::Surface* s = gdi::CreateSurface(12, 10);
            ASSERT_NE(s, nullptr);
            HDC dc = gdi::CreateSurfaceDC(s, POINT{0, 0}, nullptr, 0);
            // The diagonals repeat every three pixels, so pixels kept but moved by one row or
            // column no longer match: (3, 0) is black, while (4, 0) and (3, 1) are dark.
            auto pattern = [&](int x, int y) { return (x + y) % 3 == 0 ? kBlack : dark; };
            for (SHORT y = 0; y < 10; ++y) {
                for (SHORT x = 0; x < 12; ++x)
                    SetPixel(dc, x, y, pattern(x, y));
            }
            // With a palette, SetPixel stores the nearest available colour, so the expected value
            // is asked of the context instead of being taken as RGB(10, 20, 30).
            const COLORREF shown = GetNearestColor(dc, dark);
            ASSERT_TRUE(gdi::ResizeSurface(s, c.width, c.height));
            // Mismatches are counted so that a broken 300 x 400 case reports one failure and not
            // up to 120000.
            int wrong = 0;
            for (SHORT y = 0; y < c.height; ++y) {
                for (SHORT x = 0; x < c.width; ++x) {
                    const bool kept = x < 12 && y < 10;
                    const COLORREF want =
                        !kept ? kWhite : (pattern(x, y) == kBlack ? kBlack : shown);
                    wrong += GetPixel(dc, x, y) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << bits << " bits, " << c.width << " x " << c.height;
            gdi::ReleaseSurfaceDC(dc);
            gdi::DestroySurface(s);
        }
    }
    gdi::SetDisplayBitsPerPixel(24);
}

TEST_F(SurfaceTest, ExportAsArgb) {
    SetPixel(whole, 2, 1, RGB(10, 20, 30));
    std::ptrdiff_t stride = 0;
    const std::uint32_t* direct = gdi::SurfaceArgbPixels(surface, &stride);
    ASSERT_NE(direct, nullptr);
    // The stride is in bytes, so it is divided by 4 to step over 32-bit pixels; this is row 1,
    // column 2. ARGB keeps red above blue, the reverse of COLORREF: 10, 20, 30 become 0A, 14, 1E
    // under an opaque alpha.
    EXPECT_EQ(direct[stride / 4 + 2], 0xFF0A141Eu);
    EXPECT_EQ(direct[0], 0xFFFFFFFFu);
    // Area partly off the surface: out[0] is area's top-left pixel.
    std::vector<std::uint32_t> out(4 * 3, 0);
    // The last argument is the length of an output row in pixels. Surface (2, 1) is column 2 -
    // (-1) = 3 of row 1, hence out[4 + 3].
    gdi::SurfaceToArgb(surface, RECT{-1, 0, 3, 3}, out.data(), 4);
    EXPECT_EQ(out[0], 0u);  // off the surface: untouched
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
    EXPECT_EQ(out[4 + 3], 0xFF0A141Eu);
}

TEST(SurfaceFormats, PaletteDisplaysExportThroughThePalette) {
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(4));
    gdi::Surface* s = gdi::CreateSurface(3, 1);
    ASSERT_NE(s, nullptr);
    // Palette pixels are not stored as ARGB, so there is no direct pointer to give and callers
    // have to use SurfaceToArgb.
    EXPECT_EQ(gdi::SurfaceArgbPixels(s, nullptr), nullptr);
    HDC dc = gdi::CreateSurfaceDC(s, POINT{0, 0}, nullptr, 0);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 4);
    SetPixel(dc, 1, 0, RGB(250, 0, 0));
    std::uint32_t out[3] = {};
    gdi::SurfaceToArgb(s, RECT{0, 0, 3, 1}, out, 3);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    // Red 250 is stored as the palette's full red, so the export gives 255.
    EXPECT_EQ(out[1], 0xFFFF0000u);
    // A context outliving its surface draws nothing.
    gdi::DestroySurface(s);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(DeleteDC(dc), TRUE);
    gdi::SetDisplayBitsPerPixel(24);
}

}  // namespace

namespace {

// The provider callbacks are plain functions without a user pointer, so they share their state
// with the test through these globals.
gdi::Surface* providedSurface = nullptr;
int released = 0;

HDC ProvideDC(HWND) {
    return gdi::CreateSurfaceDC(providedSurface, POINT{0, 0}, nullptr, 0);
}
// The count shows which releases were routed through the provider.
SHORT ReleaseProvidedDC(HWND, HDC dc) {
    ++released;
    return DeleteDC(dc) ? 1 : 0;
}

TEST(WindowContexts, GoThroughTheWindowSystem) {
    // The handle is an arbitrary number; ProvideDC ignores it.
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    EXPECT_EQ(GetDC(window), nullptr);  // no window system yet
    providedSurface = gdi::CreateSurface(4, 4);
    gdi::SetWindowDCProvider(ProvideDC, ReleaseProvidedDC);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 3, 3), kWhite);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(released, 1);
    // A null window means the screen, whose context bypasses the provider, so `released` stays at
    // 1.
    EXPECT_EQ(ReleaseDC(nullptr, GetDC(nullptr)), 1);
    EXPECT_EQ(released, 1);
    // The provider is removed before its surface is destroyed; otherwise a later GetDC would ask
    // for a context on a dead surface.
    gdi::SetWindowDCProvider(nullptr, nullptr);
    gdi::DestroySurface(providedSurface);
}

}  // namespace

// A put-off background fill: done before any other drawing or read-back, and
// skipped only where a StretchDIBits of a picture wholly present overwrites it.
class DeferredFillTest : public SurfaceTest {
  protected:
    // A 4 x 4 picture of one colour, 24 bits, in a block of its exact size.
    void SetUp() override {
        SurfaceTest::SetUp();
        // Four pixels of 3 bytes make 12, already the multiple of 4 that DIB rows need, so no
        // padding follows.
        const DWORD rowBytes = 12;
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + rowBytes * 4);
        ASSERT_NE(block, nullptr);
        auto* p = static_cast<BYTE*>(GlobalLock(block));
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p);
        h->biSize = 40;
        h->biWidth = 4;
        h->biHeight = 4;
        h->biPlanes = 1;
        h->biBitCount = 24;
        // Pixels are stored blue, green, red. The block starts zeroed, so setting every third byte
        // gives pure blue.
        for (DWORD i = 0; i < rowBytes * 4; i += 3) {
            p[40 + i] = 0xFF;  // blue
        }
        // Both pointers lead into the locked block and hold until TearDown unlocks it. A 24-bit
        // picture has no colour table here, so its rows follow the 40-byte header directly.
        info = reinterpret_cast<BITMAPINFO*>(p);
        rows = p + 40;
    }
    void TearDown() override {
        GlobalUnlock(block);
        GlobalFree(block);
        SurfaceTest::TearDown();
    }
    void DeferGrey(HDC dc) {
        HBRUSH b = CreateSolidBrush(kGrey);
        RECT all{0, 0, 12, 10};
        gdi::DeferFillRect(dc, &all, b);
        // The brush is gone while the fill may still be waiting, so the fill cannot depend on the
        // brush handle.
        DeleteObject(b);
    }
    // What the screen would show: the surface's exported pixels.
    COLORREF Shown(SHORT x, SHORT y) {
        std::uint32_t px = 0;
        gdi::SurfaceToArgb(
            surface, RECT{x, y, static_cast<SHORT>(x + 1), static_cast<SHORT>(y + 1)}, &px, 1);
        return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }
    static constexpr COLORREF kGrey = RGB(128, 128, 128);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);
    HGLOBAL block = nullptr;
    BITMAPINFO* info = nullptr;
    BYTE* rows = nullptr;
};

TEST_F(DeferredFillTest, ReadBackAndOtherDrawingSeeTheFill) {
    DeferGrey(whole);
    EXPECT_EQ(Shown(5, 5), kGrey);
    // The read-back above has already carried out the first fill, so each way of forcing it needs
    // a fresh one.
    DeferGrey(whole);
    EXPECT_EQ(At(11, 9), kGrey);
    // A drawing through another context on the same surface comes after it.
    DeferGrey(whole);
    HDC other = gdi::CreateSurfaceDC(surface, POINT{0, 0}, nullptr, 0);
    Paint(other, RECT{0, 0, 1, 1}, kBlack);
    gdi::ReleaseSurfaceDC(other);
    EXPECT_EQ(Shown(0, 0), kBlack);
    EXPECT_EQ(Shown(1, 0), kGrey);
}

TEST_F(DeferredFillTest, StretchOfAWholePictureCoversOnlyWhatItDraws) {
    DeferGrey(whole);
    // The 4 x 4 picture is doubled, and the result 8 matches the destination height, not the 4
    // source rows. Columns and rows from 8 on are not drawn and keep the fill.
    EXPECT_EQ(StretchDIBits(whole, 0, 0, 8, 8, 0, 0, 4, 4, rows, info, DIB_RGB_COLORS, SRCCOPY), 8);
    EXPECT_EQ(Shown(0, 0), kBlue);
    EXPECT_EQ(Shown(7, 7), kBlue);
    EXPECT_EQ(Shown(8, 0), kGrey);
    EXPECT_EQ(Shown(0, 8), kGrey);
}

TEST_F(DeferredFillTest, SourceBeyondThePictureFillsFirst) {
    DeferGrey(whole);
    // Columns 4 and 5 of the source do not exist: their pixels are not drawn
    // and must show the fill.
    StretchDIBits(whole, 0, 0, 6, 4, 0, 0, 6, 4, rows, info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(Shown(3, 0), kBlue);
    EXPECT_EQ(Shown(4, 0), kGrey);
    EXPECT_EQ(Shown(5, 3), kGrey);
}

TEST_F(DeferredFillTest, ADrawingClippedByItsContextCoversOnlyItsClip) {
    DeferGrey(whole);
    const RECT left{0, 0, 6, 10};
    HDC clipped = gdi::CreateSurfaceDC(surface, POINT{0, 0}, &left, 1);
    // The destination spans the whole surface but the clip admits columns 0-5, so the fill may be
    // dropped for those alone.
    StretchDIBits(clipped, 0, 0, 12, 10, 0, 0, 4, 4, rows, info, DIB_RGB_COLORS, SRCCOPY);
    gdi::ReleaseSurfaceDC(clipped);
    EXPECT_EQ(Shown(5, 5), kBlue);
    EXPECT_EQ(Shown(6, 5), kGrey);
}

TEST_F(DeferredFillTest, CallsThatTouchNoPixelsLeaveTheFillPutOff) {
    DeferGrey(whole);
    // The pending list is inspected directly because reading a pixel would itself carry out the
    // fill.
    gdi::DeviceContext* c = gdi::LookupDC(whole);
    ASSERT_NE(c, nullptr);
    HGDIOBJ oldPen = SelectObject(whole, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(whole, GetStockObject(NULL_BRUSH));
    HDC memory = CreateCompatibleDC(whole);
    HBITMAP compatible = CreateCompatibleBitmap(whole, 2, 2);
    // Without the initialising flag and with null bits, this creates a bitmap and draws nothing.
    HBITMAP uninitialised =
        CreateDIBitmap(whole, &info->bmiHeader, 0, nullptr, info, DIB_RGB_COLORS);
    EXPECT_NE(memory, nullptr);
    EXPECT_NE(compatible, nullptr);
    EXPECT_NE(uninitialised, nullptr);
    GetDeviceCaps(whole, BITSPIXEL);
    SetStretchBltMode(whole, COLORONCOLOR);
    SelectObject(whole, oldPen);
    SelectObject(whole, oldBrush);
    EXPECT_FALSE(c->target->pending.parts.empty()) << "still put off";
    // The first drawing or read-back does it.
    EXPECT_EQ(At(3, 3), kGrey);
    EXPECT_TRUE(c->target->pending.parts.empty());
    DeleteObject(compatible);
    DeleteObject(uninitialised);
    DeleteDC(memory);
}

// Shrinking with BLACKONWHITE combines pixels through a row buffer; when
// that cannot be had, the pixels show the fill, never what was there before.
TEST_F(DeferredFillTest, FailedAllocationInAStretchLeavesNoStalePixels) {
    // 50 pixels take 150 bytes, and 2 more round the row up to 152, a multiple of 4.
    const DWORD rowBytes = 50 * 3 + 2;
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + rowBytes * 4);
    auto* p = static_cast<BYTE*>(GlobalLock(wide));
    // The header is copied but the pixels stay zero, so this picture is black as well: the check
    // below fails if either it or the old contents show.
    std::memcpy(p, info, 40);
    reinterpret_cast<BITMAPINFOHEADER*>(p)->biWidth = 50;
    Paint(whole, RECT{0, 0, 12, 10}, kBlack);  // what was there before
    DeferGrey(whole);
    SetStretchBltMode(whole, BLACKONWHITE);
    heap_probe::refusedSize = 50 * sizeof(std::uint32_t);  // one source row as 0x00RRGGBB
    StretchDIBits(whole, 0, 0, 12, 10, 0, 0, 50, 4, p + 40, reinterpret_cast<BITMAPINFO*>(p),
                  DIB_RGB_COLORS, SRCCOPY);
    // The refusal ends before the read-back, so it affects the stretch alone.
    heap_probe::refusedSize = 0;
    for (SHORT y = 0; y < 10; ++y) {
        for (SHORT x = 0; x < 12; ++x)
            ASSERT_NE(Shown(x, y), kBlack) << x << "," << y;
    }
    GlobalUnlock(wide);
    GlobalFree(wide);
}
