// The packed-DIB rules: colour-table length, where the rows begin, the row
// stride, and the header copy cut to the block.
#include "image/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the packed-DIB helpers against worked values, with no window or file involved. Headers
// built here start zeroed, so each case sets only the size, depth, colours used and compression.
// The same builder feeds the colour-table cases, the block-limit loop and the header-copy test.
// What a header announces and what its block can hold are checked separately, since the two may
// differ.
BITMAPINFOHEADER Header(DWORD size, WORD bitCount, DWORD clrUsed, DWORD compression = BI_RGB) {
    BITMAPINFOHEADER h{};
    h.biSize = size;
    h.biBitCount = bitCount;
    h.biClrUsed = clrUsed;
    h.biCompression = compression;
    return h;
}

struct ColorCase {
    DWORD size;
    WORD bitCount;
    DWORD clrUsed;
    DWORD compression;
    WORD colors;
    // Byte offset of the rows from the start of the block, in 16 bits like the result it is
    // compared with.
    WORD bits;
};

class DibColorTable : public ::testing::TestWithParam<ColorCase> {};

TEST_P(DibColorTable, CountAndRowOffset) {
    const ColorCase& c = GetParam();
    BITMAPINFOHEADER h = Header(c.size, c.bitCount, c.clrUsed, c.compression);
    EXPECT_EQ(DibNumColors(h), c.colors);
    EXPECT_EQ(DibBits(h), c.bits);
}

// With biClrUsed zero, depths up to 8 expect 2 to the power of biBitCount: 1 bit gives 2 colours
// and 40 + 4 * 2 = 48. A biClrUsed of 65536 expects 0 colours, not the default 256, because the
// default applies only when the whole field is zero, while the count keeps its low 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Rules, DibColorTable,
    ::testing::Values(ColorCase{40, 8, 0, BI_RGB, 256, 40 + 4 * 256},
                      ColorCase{40, 1, 0, BI_RGB, 2, 48}, ColorCase{40, 4, 0, BI_RGB, 16, 104},
                      ColorCase{40, 0, 0, BI_RGB, 1, 44}, ColorCase{40, 24, 0, BI_RGB, 0, 40},
                      ColorCase{40, 16, 0, BI_RGB, 0, 40}, ColorCase{40, 23, 0, BI_RGB, 0, 40},
                      ColorCase{40, 32, 0, BI_RGB, 0, 40}, ColorCase{40, 8, 5, BI_RGB, 5, 60},
                      // biClrUsed lies beyond a header of 32 bytes or less.
                      ColorCase{32, 8, 5, BI_RGB, 256, 32 + 1024},
                      ColorCase{40, 8, 65536, BI_RGB, 0, 40},
                      ColorCase{40, 8, 65536 + 5, BI_RGB, 5, 60},
                      // Only the low 16 bits of biSize place the table.
                      ColorCase{65536 + 40, 24, 0, BI_RGB, 0, 40},
                      // 16 + 4 * 16384 wraps in 16 bits.
                      ColorCase{16 + 65536, 8, 16384, BI_RGB, 16384, 16},
                      // The three masks of a 40-byte BI_BITFIELDS header.
                      ColorCase{40, 16, 0, BI_BITFIELDS, 0, 52},
                      ColorCase{40, 32, 0, BI_BITFIELDS, 0, 52},
                      ColorCase{108, 32, 0, BI_BITFIELDS, 0, 108}));

TEST(DibRowBytes, RoundsToWholeWords) {
    struct Case {
        LONG width;
        WORD bits;
        DWORD bytes;
    };
    // Rows are padded to 4 bytes: 33 pixels of 1 bit need a second group of 32 bits, hence 8, and
    // 3 pixels of 24 bits take 9 bytes, padded to 12.
    for (const Case& c : {Case{1, 1, 4}, Case{31, 1, 4}, Case{33, 1, 8}, Case{5, 8, 8},
                          Case{3, 24, 12}, Case{0, 8, 0}, Case{100, 8, 100}, Case{7, 4, 4}}) {
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
    }
}

TEST(DibColorsInBlock, OnlyEntriesInsideTheBlock) {
    struct Case {
        DWORD size;
        WORD bitCount;
        DWORD clrUsed;
        DWORD blockSize;
        WORD entries;
    };
    // A partly present entry does not count: 1023 bytes after the header hold 255 whole entries. A
    // block of 20 bytes ends before the table starts and must give 0, not a wrapped difference.
    for (const Case& c : {Case{40, 8, 0, 40 + 1024 + 100, 256}, Case{40, 8, 0, 40 + 1023, 255},
                          Case{40, 8, 0, 40, 0}, Case{40, 8, 0, 20, 0}, Case{40, 24, 0, 4000, 0},
                          Case{40, 8, 5, 40 + 1024, 5},
                          // 65535 announced: no more than 32767, the signed 16-bit limit.
                          Case{40, 8, 65535, 40 + 4 * 65535, 32767},
                          // The table starts at the low 16 bits of biSize.
                          Case{65536 + 40, 1, 0, 48, 2}}) {
        EXPECT_EQ(DibColorsInBlock(Header(c.size, c.bitCount, c.clrUsed), c.blockSize), c.entries)
            << c.size << " " << c.bitCount << " " << c.clrUsed << " in " << c.blockSize;
    }
}

TEST(CopyDibHeader, FieldsBeyondTheBlockReadAsZero) {
    BITMAPINFOHEADER full = Header(40, 8, 7);
    full.biWidth = 100;
    full.biHeight = 50;
    std::vector<BYTE> block(sizeof full);
    std::memcpy(block.data(), &full, sizeof full);

    // 20 bytes: biSize .. biCompression are present, biClrUsed is not.
    BITMAPINFOHEADER h = CopyDibHeader(block.data(), 20);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 100);
    EXPECT_EQ(h.biHeight, 50);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 0u);
    // The lost count of 7 reads as zero, so the 8-bit default applies.
    EXPECT_EQ(DibNumColors(h), 256);

    // Six bytes cover biSize and the low half of biWidth; 100 fits in that half and survives.
    h = CopyDibHeader(block.data(), 6);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 100 & 0xFFFF);

    // A null block yields a zeroed header even though 40 bytes are claimed.
    h = CopyDibHeader(nullptr, 40);
    EXPECT_EQ(h.biSize, 0u);
}

}  // namespace
