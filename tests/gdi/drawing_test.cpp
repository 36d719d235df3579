// Rectangle, FillRect, GetPixel/SetPixel and BitBlt on memory contexts.
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws on a small 24-bit bitmap and compares the result, row by row, with a picture written as
// text. Each test starts from a white canvas in a memory context, draws, and lets Rows() turn the
// pixels into characters, so an expected string shows columns from left to right. Tests that
// select their own pen or brush put a stock object back before deleting it. TearDown selects the
// original bitmap again so that the canvas can be deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A 10 x 8 colour bitmap in a memory context, white to start with; rows read
// back as text: '#' black, 'r' red, '.' white, '?' anything else.
class Canvas : public ::testing::Test {
  protected:
    static constexpr SHORT kW = 10, kH = 8;
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(kW, kH, 1, 24, nullptr);
        ASSERT_NE(bmp, nullptr);
        old = SelectObject(dc, bmp);
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (SHORT y = 0; y < kH; ++y) {
            std::string row;
            for (SHORT x = 0; x < kW; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                row += c == kBlack ? '#' : c == kRed ? 'r' : c == kWhite ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(Canvas, RectangleOutlineOnFirstAndLastColumnsAndRows) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    // The right and bottom limits are excluded: the outline lies on columns 1 and 5 and rows 1 and
    // 4, leaving 3 x 2 pixels for the brush.
    Rectangle(dc, 1, 1, 6, 5);
    const std::vector<std::string> expected = {
        "..........", ".#####....", ".#rrr#....", ".#rrr#....",
        ".#####....", "..........", "..........", "..........",
    };
    EXPECT_EQ(Rows(), expected);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST_F(Canvas, FrameAroundTheViewPartlyOutside) {
    // The view's frame: hollow brush, coordinates starting at -1.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The left and top edges fall at -1 and vanish; the right edge shows at column 3 and the
    // bottom edge at row 2.
    Rectangle(dc, -1, -1, 4, 3);
    Rectangle(dc, 7, 5, 12, 12);
    const std::vector<std::string> expected = {
        "...#......", "...#......", "####......", "..........",
        "..........", ".......###", ".......#..", ".......#..",
    };
    EXPECT_EQ(Rows(), expected);
}

TEST_F(Canvas, WhollyOutsideAndDegenerateRectangles) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // Coordinates near the SHORT limits must neither wrap around nor leave a mark on the canvas.
    Rectangle(dc, -32768, -32768, -5, -5);
    Rectangle(dc, 20, 0, 30, 5);
    // No width, so not even an outline.
    Rectangle(dc, 3, 3, 3, 6);
    Rectangle(dc, 32000, 32000, 32767, 32767);
    for (const std::string& row : Rows())
        EXPECT_EQ(row, "..........");
    Rectangle(dc, 4, 2, 5, 4);  // one column wide: just the outline
    EXPECT_EQ(Rows()[2], "....#.....");
    EXPECT_EQ(Rows()[3], "....#.....");
}

TEST_F(Canvas, NullPenFillsTheWholeRectangle) {
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen the brush takes the outline's place too: all 3 x 2 pixels are red.
    Rectangle(dc, 0, 0, 3, 2);
    EXPECT_EQ(Rows()[0], "rrr.......");
    EXPECT_EQ(Rows()[1], "rrr.......");
    EXPECT_EQ(Rows()[2], "..........");
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST_F(Canvas, ColourPens) {
    HPEN pen = CreatePen(0, 1, kRed);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(CreatePen(3, 1, kRed), nullptr);
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, 2, 2);
    EXPECT_EQ(Rows()[0], "rr........");
    EXPECT_EQ(Rows()[1], "rr........");
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(Canvas, FillRectClipsAndPixelCallsCheckBounds) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT r{-5, 6, 3, 100};
    EXPECT_EQ(FillRect(dc, &r, black), 1);
    EXPECT_EQ(Rows()[6], "###.......");
    EXPECT_EQ(Rows()[7], "###.......");
    // Right is less than left, which counts as empty. Swapped sides would blacken columns 2 to 4
    // of row 3.
    RECT backwards{5, 5, 2, 2};
    FillRect(dc, &backwards, black);
    EXPECT_EQ(Rows()[3], "..........");
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, kW, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, kH), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, kW, 0, kBlack), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 9, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 9, 0), RGB(1, 2, 3));
}

TEST_F(Canvas, BitBltBetweenFormatsAndClipped) {
    HDC src = CreateCompatibleDC(dc);
    HBITMAP mono = CreateBitmap(4, 4, 1, 1, nullptr);  // all black
    HGDIOBJ keep = SelectObject(src, mono);
    SetPixel(src, 1, 1, kWhite);
    // Source partly outside on the left, destination partly outside on the right.
    EXPECT_EQ(BitBlt(dc, 7, 0, 6, 3, src, -1, 0, SRCCOPY), TRUE);
    // Column 7 would come from source column -1 and stays white; columns 8 and 9 take source
    // columns 0 and 1, and the rest falls off the right.
    EXPECT_EQ(Rows()[0], "........##");
    EXPECT_EQ(Rows()[1], "........#.");
    EXPECT_EQ(Rows()[2], "........##");
    // A raster operation this BitBlt does not take is refused with FALSE.
    EXPECT_EQ(BitBlt(dc, 0, 0, 2, 2, src, 0, 0, 0x00EE0086), FALSE);
    // Back into one bit: nearest colour, no dither.
    RECT redBox{0, 4, 4, 8};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &redBox, red);
    DeleteObject(red);
    EXPECT_EQ(BitBlt(src, 0, 0, 4, 4, dc, 0, 4, SRCCOPY), TRUE);
    // Red is nearer to black than to white, so the copy is black; this pixel comes from (2, 6).
    EXPECT_EQ(GetPixel(src, 2, 2), kBlack);
    SelectObject(src, keep);
    DeleteObject(mono);
    DeleteDC(src);
}

TEST_F(Canvas, BitBltWithinOneBitmapOverlapping) {
    for (SHORT x = 0; x < kW; ++x)
        SetPixel(dc, x, 0, x % 2 ? kBlack : kRed);
    for (SHORT y = 1; y < kH; ++y)
        BitBlt(dc, 0, y, kW, 1, dc, 0, 0, SRCCOPY);
    BitBlt(dc, 0, 1, kW, kH - 1, dc, 0, 0, SRCCOPY);  // down by one row
    // Row 0 reads r#r#r#r#r#. Column 0 keeps its red and columns 1 to 9 take the old 0 to 8.
    // Copying left to right in place would spread the first red over the whole row.
    BitBlt(dc, 1, 0, kW - 1, kH, dc, 0, 0, SRCCOPY);  // right by one column
    EXPECT_EQ(Rows()[kH - 1], "rr#r#r#r#r");
}

}  // namespace
