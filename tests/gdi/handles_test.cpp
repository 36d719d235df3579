// Handles, selection and deletion rules, device bitmap creation, GetObject.
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include <cstring>

namespace {

// Checks the rules that handles follow: which values a call accepts, what selecting returns, and
// when an object may be deleted. A refused handle shows in the result, as null, FALSE, 0 or
// CLR_INVALID. Foreign() supplies an address that no creation call returned. The fixture gives
// each of its tests a fresh memory context and deletes whichever one the member holds at the end.
// The remaining tests cover the screen context, the sizes and formats CreateBitmap accepts, the
// fields GetObject reports, and the condition under which initial rows are read.
HGDIOBJ Foreign() {
    static int dummy;
    return reinterpret_cast<HGDIOBJ>(&dummy);
}

TEST(Handles, StaleForeignAndWrongKindAreRefused) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(DeleteObject(brush), TRUE);
    // Made after the delete, the context may take the brush's freed slot; the old handle must be
    // refused even so.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);

    // Stale: a second delete and any use fail.
    EXPECT_EQ(DeleteObject(brush), FALSE);
    EXPECT_EQ(SelectObject(dc, brush), nullptr);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, brush), 0);

    // Foreign values and null.
    EXPECT_EQ(DeleteObject(Foreign()), FALSE);
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
    EXPECT_EQ(SelectObject(dc, Foreign()), nullptr);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(Foreign()), 0, 0), CLR_INVALID);
    EXPECT_EQ(DeleteDC(reinterpret_cast<HDC>(Foreign())), FALSE);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);

    // Wrong kind: a context handle used as an object and the other way round.
    HBITMAP bmp = CreateBitmap(2, 2, 1, 1, nullptr);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)), FALSE);
    EXPECT_EQ(DeleteDC(reinterpret_cast<HDC>(bmp)), FALSE);
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(bmp), 0, 0), CLR_INVALID);
    BITMAP bm;
    EXPECT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(dc), sizeof(bm), &bm), 0);
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(bmp)), 0);

    // The refused calls above left both objects alive, so each can still be deleted once.
    EXPECT_EQ(DeleteObject(bmp), TRUE);
    EXPECT_EQ(DeleteDC(dc), TRUE);
    EXPECT_EQ(DeleteDC(dc), FALSE);
}

TEST(Handles, ReusedSlotGetsANewValue) {
    HBRUSH first = CreateSolidBrush(RGB(10, 20, 30));
    ASSERT_EQ(DeleteObject(first), TRUE);
    HBRUSH second = CreateSolidBrush(RGB(40, 50, 60));
    ASSERT_NE(second, nullptr);
    // The freed slot is reused at once, under another generation.
    EXPECT_NE(first, second);
    // The old value must not reach the new brush in the same slot; the next delete succeeds
    // because that brush is still alive.
    EXPECT_EQ(DeleteObject(first), FALSE);
    EXPECT_EQ(DeleteObject(second), TRUE);
}

TEST(Handles, ManyLiveObjectsStayDistinct) {
    constexpr int kCount = 3000;  // more than one chunk of slots
    static HBRUSH brushes[kCount];
    for (int i = 0; i < kCount; ++i) {
        // The colour is the index, so a pixel tells which brush drew it: 997 is 0x3E5, that is red
        // 0xE5 and green 3.
        brushes[i] = CreateSolidBrush(static_cast<COLORREF>(i));
        ASSERT_NE(brushes[i], nullptr);
    }
    HBITMAP bmp = CreateBitmap(1, 1, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bmp);
    RECT r{0, 0, 1, 1};
    // Samples brushes 0, 997, 1994 and 2991, spread over the whole table.
    for (int i = 0; i < kCount; i += 997) {
        FillRect(dc, &r, brushes[i]);
        EXPECT_EQ(GetPixel(dc, 0, 0), static_cast<COLORREF>(i));
    }
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(DeleteObject(brushes[i]), TRUE);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(Handles, StockObjectsArePermanent) {
    for (SHORT i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                    WHITE_PEN, BLACK_PEN, NULL_PEN}) {
        HGDIOBJ obj = GetStockObject(i);
        ASSERT_NE(obj, nullptr) << i;
        // The delete reports TRUE yet removes nothing: the same handle comes back, and a second
        // delete gives TRUE again, unlike one on an ordinary handle.
        EXPECT_EQ(DeleteObject(obj), TRUE) << i;
        EXPECT_EQ(GetStockObject(i), obj) << i;
        EXPECT_EQ(DeleteObject(obj), TRUE) << i;
    }
    EXPECT_EQ(GetStockObject(-1), nullptr);
    // NULL_PEN is 8, so 9 is the first index past the list.
    EXPECT_EQ(GetStockObject(9), nullptr);
}

class MemoryContext : public ::testing::Test {
  protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override { DeleteDC(dc); }
    HDC dc = nullptr;
};

TEST_F(MemoryContext, SelectReturnsPreviousObjects) {
    HBITMAP a = CreateBitmap(4, 4, 1, 24, nullptr);
    HBITMAP b = CreateBitmap(4, 4, 1, 24, nullptr);
    // A new context already holds a default bitmap. Keeping it gives the test something to select
    // in place of its own bitmaps before they are deleted.
    HGDIOBJ defaultBitmap = SelectObject(dc, a);
    ASSERT_NE(defaultBitmap, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, defaultBitmap), b);

    // Each kind has its own place in the context: the pen starts as BLACK_PEN, the brush as
    // WHITE_BRUSH, and selecting one leaves the other alone.
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    DeleteObject(brush);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(MemoryContext, BitmapLivesInOneContextAtATime) {
    HBITMAP bmp = CreateBitmap(3, 3, 1, 8, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    ASSERT_NE(old, nullptr);
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(other, bmp), nullptr);
    // Selected: cannot be deleted.
    EXPECT_EQ(DeleteObject(bmp), FALSE);
    // Selected out: free to move and to delete.
    EXPECT_EQ(SelectObject(dc, old), bmp);
    // Now that the first context has let go, the second takes the bitmap and returns its own
    // default one, hence not null.
    EXPECT_NE(SelectObject(other, bmp), nullptr);
    // DeleteDC leaves the bitmap alive and selected nowhere.
    EXPECT_EQ(DeleteDC(other), TRUE);
    EXPECT_NE(SelectObject(dc, bmp), nullptr);
    SelectObject(dc, old);
    EXPECT_EQ(DeleteObject(bmp), TRUE);
}

TEST_F(MemoryContext, DeletedPenFallsBackToDefault) {
    HBITMAP bmp = CreateBitmap(4, 4, 1, 24, nullptr);
    SelectObject(dc, bmp);
    HPEN pen = CreatePen(0, 1, RGB(255, 0, 0));
    SelectObject(dc, pen);
    DeleteObject(pen);
    // With a hollow brush the pen alone decides the pixel at (0, 0), where red would mean that the
    // deleted pen is still in use.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_EQ(Rectangle(dc, 0, 0, 4, 4), TRUE);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    HDC keep = dc;
    // Deleting the context releases the bitmap for the delete below. TearDown deletes dc again, so
    // the member needs a new live context.
    DeleteDC(keep);
    dc = CreateCompatibleDC(nullptr);
    DeleteObject(bmp);
}

TEST_F(MemoryContext, StretchModeAndCaps) {
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    // An unknown mode changes nothing, but the call still returns the current one.
    EXPECT_EQ(SetStretchBltMode(dc, 7), COLORONCOLOR);  // ignored
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
}

TEST(ScreenContext, QueriesWorkAndDrawingDoesNothing) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
    EXPECT_EQ(GetNearestColor(screen, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
    RECT r{0, 0, 10, 10};
    EXPECT_NE(FillRect(screen, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(Rectangle(screen, 0, 0, 5, 5), TRUE);
    HDC mem = CreateCompatibleDC(screen);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 24);
    // Not a memory context: no bitmap goes in.
    HBITMAP bmp = CreateBitmap(1, 1, 1, 1, nullptr);
    EXPECT_EQ(SelectObject(screen, bmp), nullptr);
    // TRUE here shows that the refused selection did not mark the bitmap as in use.
    EXPECT_EQ(DeleteObject(bmp), TRUE);
    EXPECT_EQ(DeleteDC(mem), TRUE);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDC(nullptr), screen);
}

struct BitmapCase {
    const char* name;
    SHORT width, height;
    UINT planes, bits;
    bool made;
    SHORT widthBytes;
};

class CreateBitmapCases : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(CreateBitmapCases, SizeAndFormatRules) {
    const BitmapCase& c = GetParam();
    HBITMAP bmp = CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr);
    ASSERT_EQ(bmp != nullptr, c.made);
    if (!bmp)
        return;
    BITMAP bm;
    // Non-zero filler makes sure that bmType 0 and bmBits null were written by the call and not
    // left from before.
    std::memset(&bm, 0x55, sizeof(bm));
    EXPECT_EQ(GetObject(bmp, sizeof(bm), &bm), static_cast<SHORT>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmType, 0);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, c.height);
    // Rows are rounded up to 16-bit words, counting planes times bits: 17 one-bit pixels need 3
    // bytes and take 4; 3 pixels at 24 bits need 9 and take 10.
    EXPECT_EQ(bm.bmWidthBytes, c.widthBytes);
    // Planes as created: 4 planes of 1 bit are not reported as 4 bits.
    EXPECT_EQ(bm.bmPlanes, c.planes);
    EXPECT_EQ(bm.bmBitsPixel, c.bits);
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(DeleteObject(bmp), TRUE);
}

// Each name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    All, CreateBitmapCases,
    ::testing::Values(BitmapCase{"one_bit_pixel_in_a_word", 1, 1, 1, 1, true, 2},
                      BitmapCase{"one_bit_rows_in_words", 17, 3, 1, 1, true, 4},
                      BitmapCase{"four_bits", 5, 2, 1, 4, true, 4},
                      BitmapCase{"four_planes_of_one_bit", 5, 2, 4, 1, true, 4},
                      BitmapCase{"eight_bits", 3, 3, 1, 8, true, 4},
                      BitmapCase{"sixteen_bits", 3, 1, 1, 16, true, 6},
                      BitmapCase{"twenty_four_bits", 3, 1, 1, 24, true, 10},
                      BitmapCase{"thirty_two_bits", 3, 1, 1, 32, true, 12},
                      BitmapCase{"no_width", 0, 5, 1, 1, false, 0},
                      BitmapCase{"no_height", 5, 0, 1, 1, false, 0},
                      BitmapCase{"negative_width", -4, 5, 1, 24, false, 0},
                      BitmapCase{"negative_height", 5, -1, 1, 24, false, 0},
                      BitmapCase{"two_bits", 4, 4, 1, 2, false, 0},
                      BitmapCase{"three_planes_of_two_bits", 4, 4, 3, 2, false, 0},
                      BitmapCase{"no_bits", 4, 4, 1, 0, false, 0},
                      // About 4 and 3 GiB of storage: refused before any allocation.
                      BitmapCase{"largest_at_32_bits", 32767, 32767, 1, 32, false, 0},
                      BitmapCase{"largest_at_24_bits", 32767, 32767, 1, 24, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetObjectBitmap, ShortBuffersAndBadHandles) {
    HBITMAP bmp = CreateBitmap(33, 7, 1, 1, nullptr);
    ASSERT_NE(bmp, nullptr);
    // The classic 14-byte buffer gets the fields before bmBits.
    unsigned char buf[32];
    std::memset(buf, 0xAA, sizeof(buf));
    EXPECT_EQ(GetObject(bmp, 14, buf), 14);
    BITMAP bm;
    // These 10 bytes are four 16-bit fields and the two single bytes for planes and bits. Copying
    // stops there because a native pointer need not fit the 4 bytes left.
    std::memcpy(&bm, buf, 10);
    EXPECT_EQ(bm.bmWidth, 33);
    EXPECT_EQ(bm.bmHeight, 7);
    EXPECT_EQ(bm.bmWidthBytes, 6);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(buf[14], 0xAA);  // nothing past the given size
    // Four bytes cannot hold the fields before bmBits, so the result is 0, not 4.
    EXPECT_EQ(GetObject(bmp, 4, buf), 0);
    EXPECT_EQ(GetObject(bmp, sizeof(bm), nullptr), 0);
    EXPECT_EQ(GetObject(GetStockObject(BLACK_PEN), sizeof(bm), &bm), 0);
    DeleteObject(bmp);
    EXPECT_EQ(GetObject(bmp, sizeof(bm), &bm), 0);
}

TEST(CreateBitmapBits, WordAlignedRowsInitialise) {
    // Two rows of 3 one-bit pixels, each row padded to a 16-bit word.
    // On the heap: two arrays side by side on the stack would touch, and a
    // range that touches another is not declared.
    const std::vector<std::uint8_t> mono = {0xA0, 0x00, 0x40, 0x00};
    // The rows must be declared before CreateBitmap is called; without that, as the next test
    // shows, they are ignored and the bitmap stays black.
    kernel::TrustedRange monoTrusted(mono.data(), mono.size());
    ASSERT_TRUE(monoTrusted.Declared());
    // The highest bit is the leftmost pixel: 0xA0 is 101 for row 0, and 0x40 is 010 for row 1.
    HBITMAP bmp = CreateBitmap(3, 2, 1, 1, mono.data());
    // Two rows of 2 pixels at 24 bits: 6 bytes each, already word-aligned.
    const std::vector<std::uint8_t> rgb = {0x30, 0x20, 0x10, 0xFF, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
    kernel::TrustedRange rgbTrusted(rgb.data(), rgb.size());
    ASSERT_TRUE(rgbTrusted.Declared());
    // Bytes run blue, green, red: 0x30, 0x20, 0x10 reads back as RGB(0x10, 0x20, 0x30).
    HBITMAP colour = CreateBitmap(2, 2, 1, 24, rgb.data());
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(colour, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    const COLORREF w = RGB(255, 255, 255), k = 0;
    EXPECT_EQ(GetPixel(dc, 0, 0), w);
    EXPECT_EQ(GetPixel(dc, 1, 0), k);
    EXPECT_EQ(GetPixel(dc, 2, 0), w);
    EXPECT_EQ(GetPixel(dc, 0, 1), k);
    EXPECT_EQ(GetPixel(dc, 1, 1), w);
    SelectObject(dc, colour);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0xFF));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(3, 2, 1));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    DeleteObject(colour);
}

TEST(CreateBitmapBits, RowsNobodyVouchesForAreNotRead) {
    const std::uint8_t mono[] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP bmp = CreateBitmap(3, 2, 1, 1, mono);
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Had the rows been read, (0, 0), (2, 0) and (1, 1) would be white, as in the test before.
    for (SHORT y = 0; y < 2; ++y) {
        for (SHORT x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), 0u) << x << "," << y;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

}  // namespace
