// SetDIBits, GetDIBits and CreateDIBitmap: round trips at each display
// format, row ranges, the written colour tables, and block bounds.
#include "platform/gdi/device.h"
#include "platform/gdi/display.h"
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Goes through memcpy because p need not be aligned for a 32-bit store. The bytes land in host
// order, which on a little-endian host is the order DIB fields use.
void Put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
std::uint32_t Get32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Rounds a row up to a multiple of 32 bits, the DIB row rule. Three pixels of 24 bits are 72 bits;
// 72 + 31 = 103, masked to 96, gives 12 bytes, three of them padding.
std::uint32_t RowBytes(std::int32_t width, std::uint32_t bits) {
    return ((static_cast<std::uint32_t>(width) * bits + 31u) & ~31u) / 8u;
}

// A 40-byte header, `colours` table entries (zero) and the rows, in one block
// exactly as long as that plus `extra` bytes.
class Dib {
  public:
    // Lays out header, table, rows and extra bytes in that order. Dib(9, 1, 1, 2, 4) has 4-byte
    // rows, so its size is 40 + 8 + 4 + 4 = 56 and its rows start at byte 48.
    Dib(std::int32_t width, std::int32_t height, std::uint32_t bits, std::uint32_t colours,
        std::uint32_t extra = 0)
        : rowBytes_(RowBytes(width, bits)) {
        // A negative height marks a top-down picture. Only its magnitude counts for the size,
        // while the signed value goes into the header below.
        std::uint32_t rows = rowBytes_ * static_cast<std::uint32_t>(height < 0 ? -height : height);
        size_ = 40 + 4 * colours + rows + extra;
        // Zeroed memory matters: the header fields not set below, such as biCompression, stay 0
        // (BI_RGB), and so do table entries and row padding. The block stays locked for the
        // object's life, which keeps the pointers handed out by the accessors valid.
        handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_);
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        Put32(data_, 40);
        Put32(data_ + 4, static_cast<std::uint32_t>(width));
        Put32(data_ + 8, static_cast<std::uint32_t>(height));
        // Planes fill the low 16 bits and the bit count the high 16, so 24 bits per pixel is
        // stored as 0x00180001.
        Put32(data_ + 12, 1u | (bits << 16));
        // Offset 32 is biClrUsed. It tells the calls how long the table is, and must agree with
        // where bitsAt_ puts the rows.
        Put32(data_ + 32, colours);
        bitsAt_ = 40 + 4 * colours;
    }
    // The lock taken in the constructor is released before the block is freed.
    ~Dib() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(data_); }
    std::uint8_t* Bits() { return data_ + bitsAt_; }
    // Counts rows in storage order. That is from the bottom for a positive height, but with a
    // negative height Row(0) is the top row. The index is not checked against the height.
    std::uint8_t* Row(std::uint32_t fromBottom) { return Bits() + fromBottom * rowBytes_; }
    std::uint8_t* Table() { return data_ + 40; }
    // One past the whole block, extra bytes included, so End() minus the extra count is where the
    // canary bytes begin.
    std::uint8_t* End() { return data_ + size_; }
    std::uint32_t rowBytes() const { return rowBytes_; }

  private:
    HGLOBAL handle_;
    std::uint8_t* data_;
    std::uint32_t size_;
    std::uint32_t bitsAt_;
    std::uint32_t rowBytes_;
};

// 0x00RRGGBB pixel as B, G, R.
void PutBgr(std::uint8_t* p, std::uint32_t rgb) {
    // Blue goes first, as DIB rows store it. The top byte of rgb is dropped, so a 24-bit pixel's
    // neighbour is not disturbed.
    p[0] = static_cast<std::uint8_t>(rgb);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// Every pixel of a bitmap as 0x00RRGGBB, top row first, through a 32-bit
// GetDIBits into caller-owned memory.
std::vector<std::uint32_t> ReadBack(HBITMAP bitmap, std::int32_t width, std::int32_t height,
                                    std::uint32_t bits = 32) {
    std::vector<std::uint8_t> header(40, 0);
    Put32(header.data(), 40);
    Put32(header.data() + 4, static_cast<std::uint32_t>(width));
    Put32(header.data() + 8, static_cast<std::uint32_t>(height));
    Put32(header.data() + 12, 1u | (bits << 16));
    const std::uint32_t stride = RowBytes(width, bits);
    // The four spare bytes are for Get32 below, which loads 4 bytes even for a 3-byte pixel. With
    // width 4 at 24 bits the last pixel of the last row starts 3 bytes before the row's end, and
    // its load runs one byte over.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height + 4u);
    // Vectors lie in no GlobalAlloc block, so header and rows must both be declared before
    // GetDIBits will use them. The two ranges have to stay in scope until the call returns.
    kernel::TrustedRange headerTrusted(header.data(), header.size());
    kernel::TrustedRange rowsTrusted(rows.data(), rows.size());
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), rows.data(),
                        reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS),
              height);
    std::vector<std::uint32_t> out;
    // The positive height makes GetDIBits store the bottom row first, so walking y downwards
    // yields the top row first.
    for (std::int32_t y = height - 1; y >= 0; --y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Pixels are found by whole bytes, so bits must be 24 or 32. The mask removes the
            // fourth byte, which at 24 bits is the next pixel's blue or padding.
            out.push_back(Get32(&rows[static_cast<std::size_t>(y) * stride + x * (bits / 8u)]) &
                          0xFFFFFFu);
        }
    }
    return out;
}

// Puts the display back to 24 bits when a test ends, also when an ASSERT returns early. The
// setting is shared with later tests in the program. It restores the fixed value 24, not the value
// found on entry.
class DisplayFormatGuard {
  public:
    ~DisplayFormatGuard() { gdi::SetDisplayBitsPerPixel(24); }
};

// COLORREF keeps red in the low byte, so 0x123456 becomes 0x00563412. FromColorref is the inverse.
COLORREF ToColorref(std::uint32_t rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}
std::uint32_t FromColorref(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The order matters: the round trip test checks entries 0, 1 and 2 by position as black, white and
// red, and its 5 x 2 picture uses all ten.
const std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                  0x808080, 0x123456, 0xFEDCBA, 0x07F8C3, 0xC0C0C0};

TEST(DibTransferTest, RoundTripAtEachDisplayFormat) {
    DisplayFormatGuard guard;
    const std::int32_t w = 5, h = 2;
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(bits));
        gdi::PixelFormat format = gdi::FormatForBits(bits);
        Dib dib(w, h, 24, 0);
        for (int i = 0; i < w * h; ++i) {
            // The colours run from the top left, but the DIB is bottom-up, so row i / w goes to
            // stored row 1 - i / w. Colour 7 is in the second row, column 2, and is written to
            // Row(0) at byte 6.
            PutBgr(dib.Row(static_cast<std::uint32_t>(1 - i / w)) + (i % w) * 3, kColours[i]);
        }
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(SetDIBits(dc, bitmap, 0, h, dib.Bits(), dib.Info(), DIB_RGB_COLORS), h);
        std::vector<std::uint32_t> got = ReadBack(bitmap, w, h);
        // Reading the same bitmap as 24-bit rows must give the same colours as the 32-bit read,
        // which ties the two output paths together.
        EXPECT_EQ(ReadBack(bitmap, w, h, 24), got) << bits;
        for (int i = 0; i < w * h; ++i) {
            std::uint32_t c = kColours[i];
            // With a palette a colour can only come back as the entry it was encoded to, so the
            // expected value is taken from the device's own encoder and decoder.
            std::uint32_t expected =
                FromColorref(gdi::DecodeColor(format, gdi::EncodeColor(format, ToColorref(c))));
            if (bits >= 24) {
                EXPECT_EQ(got[i], c) << bits << " bits, pixel " << i;
            } else if (bits == 16) {
                // Each channel keeps its top five bits, and its top three are repeated in the low
                // three. 0x123456 is cut to 0x103050 and comes back as 0x103152. The 0x070707 mask
                // drops bits that the shift carries in from the channel above, and white still
                // returns as 0xFFFFFF.
                std::uint32_t v = c & 0xF8F8F8u;
                EXPECT_EQ(got[i], v | ((v >> 5) & 0x070707u)) << "16 bits, pixel " << i;
            } else {
                EXPECT_EQ(got[i], expected) << bits << " bits, pixel " << i;
            }
        }
        // Pure black and white survive everywhere, and the primaries on
        // every colour device.
        EXPECT_EQ(got[0], 0x000000u) << bits;
        EXPECT_EQ(got[1], 0xFFFFFFu) << bits;
        // A one-bit device has no red to give back, so this check starts at 4 bits.
        if (bits >= 4) {
            EXPECT_EQ(got[2], 0xFF0000u) << bits;
        }
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

TEST(DibTransferTest, SetDIBitsConvertsTheGivenRowsBottomUp) {
    // Rows 1 and 2 (from the bottom) of a 4-row 8-bit DIB into a 4-row
    // bitmap: they land on bitmap rows 2 and 1; the others stay black.
    Dib dib(2, 4, 8, 4);
    // Entry 0 is left at zero, black. Entries 1, 2 and 3 become red, green and blue.
    Put32(dib.Table() + 4, 0x00FF0000u);
    Put32(dib.Table() + 8, 0x0000FF00u);
    Put32(dib.Table() + 12, 0x000000FFu);
    // Each row is filled with its own number as the colour index, so the colour found in the
    // bitmap tells which DIB row it came from.
    for (std::uint32_t r = 0; r < 4; ++r)
        dib.Row(r)[0] = dib.Row(r)[1] = static_cast<std::uint8_t>(r);
    HBITMAP bitmap = CreateBitmap(2, 4, 1, 24, nullptr);
    // The bits pointer addresses the first stored row of the picture even though the range starts
    // at row 1. Red, the index held in Row(1), therefore lands one row above the bottom, and green
    // above that.
    EXPECT_EQ(SetDIBits(nullptr, bitmap, 1, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);
    std::vector<std::uint32_t> expected = {0, 0, 0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000, 0, 0};
    EXPECT_EQ(ReadBack(bitmap, 2, 4), expected);
    DeleteObject(bitmap);
}

TEST(DibTransferTest, SetDIBitsConvertsOnlyTheOverlap) {
    // A 3 x 3 DIB into a 2 x 4 bitmap: columns 0-1 of DIB rows 0-2 go to
    // bitmap rows 3, 2, 1; bitmap row 0 and nothing else is touched.
    Dib dib(3, 3, 24, 0);
    // Each pixel names its origin: the red byte gives the row and the low byte the column. Row 2,
    // column 1 is 0x300001, and it must appear in bitmap row 1.
    for (std::uint32_t r = 0; r < 3; ++r) {
        for (int x = 0; x < 3; ++x)
            PutBgr(dib.Row(r) + x * 3, 0x100000u * (r + 1) + static_cast<std::uint32_t>(x));
    }
    HBITMAP bitmap = CreateBitmap(2, 4, 1, 32, nullptr);
    // A request for 100 rows is cut to the 3 the DIB has, and the result reports the 3.
    EXPECT_EQ(SetDIBits(nullptr, bitmap, 0, 100, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 3);
    std::vector<std::uint32_t> expected = {0,        0,        0x300000, 0x300001,
                                           0x200000, 0x200001, 0x100000, 0x100001};
    EXPECT_EQ(ReadBack(bitmap, 2, 4), expected);
    DeleteObject(bitmap);
}

TEST(DibTransferTest, SetDIBitsIntoOneBitBitmapWithBlackAndWhiteTable) {
    // What the threshold conversion relies on: entries that are pure black
    // or white give exactly 0 or 1.
    Dib dib(9, 1, 4, 2);
    // The table runs white then black, the reverse of the one-bit order, so copying the indices
    // straight through as bits would give the wrong picture.
    Put32(dib.Table(), 0x00FFFFFFu);
    Put32(dib.Table() + 4, 0);
    // Two pixels to a byte, the left one in the high nibble. The five bytes hold ten nibbles for
    // nine pixels.
    std::uint8_t pattern[] = {0x01, 0x10, 0x11, 0x00, 0x10};
    std::memcpy(dib.Row(0), pattern, sizeof pattern);
    HBITMAP bitmap = CreateBitmap(9, 1, 1, 1, nullptr);
    EXPECT_EQ(SetDIBits(GetDC(nullptr), bitmap, 0, 1, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 1);
    std::vector<std::uint32_t> expected;
    for (std::uint8_t b : pattern) {
        expected.push_back((b >> 4) ? 0 : 0xFFFFFF);
        expected.push_back((b & 0xF) ? 0 : 0xFFFFFF);
    }
    // Drops the tenth nibble, which lies beyond the picture's width.
    expected.resize(9);
    EXPECT_EQ(ReadBack(bitmap, 9, 1), expected);

    // Read back as one-bit rows: the bits, and a black-and-white table.
    Dib out(9, 1, 1, 2, 4);
    // The table and the four bytes after the row start with marker values, so the checks below
    // show that the table was written and that nothing ran past the row.
    std::memset(out.Table(), 0xAA, 8);
    std::memset(out.End() - 4, 0xCC, 4);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 1, out.Bits(), out.Info(), DIB_RGB_COLORS), 1);
    // The table comes out black first, whatever order the source DIB used, so a set bit now means
    // white.
    EXPECT_EQ(Get32(out.Table()), 0u);
    EXPECT_EQ(Get32(out.Table() + 4), 0x00FFFFFFu);
    EXPECT_EQ(out.Row(0)[0], 0b10010011);  // white, black, black, white...
    EXPECT_EQ(out.Row(0)[1], 0b00000000);  // the ninth pixel black, then padding
    EXPECT_EQ(out.Row(0)[2], 0);
    EXPECT_EQ(out.Row(0)[3], 0);
    EXPECT_EQ(Get32(out.End() - 4), 0xCCCCCCCCu);
    DeleteObject(bitmap);
}

// GetDIBits of a 24-bit bitmap at each bit count: the table, the packing and
// the zero padding; canary bytes after the rows stay.
struct GetCase {
    std::uint32_t bits;
    std::uint32_t colours;
    std::vector<std::uint8_t> row;  // the bottom row as written
};

TEST(DibTransferTest, GetDIBitsPacksEachBitCount) {
    const std::uint32_t pixels[3] = {0xFF0000, 0xFFFFFF, 0x0000FF};  // red, white, blue
    HBITMAP bitmap = CreateBitmap(3, 1, 1, 24, nullptr);
    Dib src(3, 1, 24, 0);
    for (int x = 0; x < 3; ++x)
        PutBgr(src.Row(0) + x * 3, pixels[x]);
    ASSERT_EQ(SetDIBits(nullptr, bitmap, 0, 1, src.Bits(), src.Info(), DIB_RGB_COLORS), 1);
    // Asks the device for palette indices instead of fixing them here, so the expected rows follow
    // whatever palette the format has.
    auto index = [](gdi::PixelFormat f, std::uint32_t rgb) {
        return static_cast<std::uint8_t>(gdi::EncodeColor(f, ToColorref(rgb)));
    };
    std::uint8_t r4 = index(gdi::PixelFormat::Pal4, pixels[0]),
                 w4 = index(gdi::PixelFormat::Pal4, pixels[1]),
                 b4 = index(gdi::PixelFormat::Pal4, pixels[2]);
    // The rows include their padding to 4 bytes. At one bit only white sets a bit, giving 010. At
    // 16 bits red is 0x7C00, white 0x7FFF and blue 0x001F, each low byte first, and the 6 bytes
    // are padded to 8.
    const GetCase cases[] = {
        {1, 2, {0b01000000, 0, 0, 0}},
        {4,
         16,
         {static_cast<std::uint8_t>((r4 << 4) | w4), static_cast<std::uint8_t>(b4 << 4), 0, 0}},
        {8,
         256,
         {index(gdi::PixelFormat::Pal8, pixels[0]), index(gdi::PixelFormat::Pal8, pixels[1]),
          index(gdi::PixelFormat::Pal8, pixels[2]), 0}},
        {16, 0, {0x00, 0x7C, 0xFF, 0x7F, 0x1F, 0x00, 0, 0}},
        {24, 0, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}},
        {32, 0, {0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0}},
    };
    for (const GetCase& c : cases) {
        Dib out(3, 1, c.bits, c.colours, 8);
        // Padding starts as 0xEE, so finding zeros there proves it was written. The last 8 bytes
        // must still be 0xEE afterwards.
        std::memset(out.Bits(), 0xEE, out.rowBytes() + 8);
        EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 1, out.Bits(), out.Info(), DIB_RGB_COLORS), 1)
            << c.bits;
        EXPECT_EQ(Bytes(out.Row(0), out.Row(0) + out.rowBytes()), c.row) << c.bits;
        EXPECT_EQ(Bytes(out.End() - 8, out.End()), Bytes(8, 0xEE)) << c.bits;
        // True for the 4-bit and 8-bit cases alone: the one-bit table is left out here and the
        // wider formats have none. The palette's top byte is masked off because the table's fourth
        // byte is written as zero.
        if (c.colours > 2) {
            const std::uint32_t* pal =
                gdi::PaletteArgb(gdi::FormatForBits(static_cast<int>(c.bits)));
            for (std::uint32_t i = 0; i < c.colours; ++i) {
                EXPECT_EQ(Get32(out.Table() + 4 * i), pal[i] & 0xFFFFFFu)
                    << c.bits << " entry " << i;
            }
        }
        // The header is left as the caller set it.
        EXPECT_EQ(out.Info()->bmiHeader.biSizeImage, 0u);
        EXPECT_EQ(out.Info()->bmiHeader.biClrUsed, c.colours);
    }
    DeleteObject(bitmap);
}

TEST(DibTransferTest, GetDIBitsStopsAtTheBlockEnd) {
    // A block for two and a half rows of a 4-row 24-bit image: the third
    // row is written as far as the block goes, the fourth not at all.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 24, nullptr);
    Dib full(4, 4, 24, 0);
    // Every byte of stored row r is r + 1, so a single byte is enough to tell which row was
    // written where.
    for (std::uint32_t r = 0; r < 4; ++r) {
        for (int x = 0; x < 4; ++x)
            PutBgr(full.Row(r) + x * 3, 0x010101u * (r + 1));
    }
    SetDIBits(nullptr, bitmap, 0, 4, full.Bits(), full.Info(), DIB_RGB_COLORS);
    // 40 bytes of header, two rows of 12 and 6 bytes of the third make 70. The partly written row
    // counts, hence the result 3 below.
    const DWORD size = 40 + 12 * 2 + 6;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
    std::memcpy(p, full.Info(), 40);
    EXPECT_EQ(
        GetDIBits(nullptr, bitmap, 0, 4, p + 40, reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS),
        3);
    EXPECT_EQ(p[40], 1);
    EXPECT_EQ(p[40 + 12], 2);
    // The last byte of the block, offset 69, belongs to the third row, so writing reaches the very
    // end.
    EXPECT_EQ(p[40 + 24 + 5], 3);
    // Rows in no block: nothing written.
    std::vector<std::uint8_t> elsewhere(4 * 12, 0xEE);
    // The header still lies in the block, but these rows belong to a vector that is neither in a
    // block nor declared as a TrustedRange.
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 4, elsewhere.data(), reinterpret_cast<BITMAPINFO*>(p),
                        DIB_RGB_COLORS),
              0);
    EXPECT_EQ(elsewhere, std::vector<std::uint8_t>(4 * 12, 0xEE));
    GlobalUnlock(h);
    GlobalFree(h);
    DeleteObject(bitmap);
}

TEST(DibTransferTest, GetDIBitsTableStopsAtTheHeaderBlock) {
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 24, nullptr);
    // Room for a header and ten table entries. The zeroed biClrUsed asks for the full table of the
    // 8-bit format.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 4 * 10);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
    Put32(p, 40);
    Put32(p + 4, 2);
    Put32(p + 8, 2);
    Put32(p + 12, 1u | (8u << 16));
    std::vector<std::uint8_t> rows(8, 0);
    // The table of 256 entries is cut at the block; rows outside every block
    // while the header lies in one are not written.
    GetDIBits(nullptr, bitmap, 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    // Entry 9 takes bytes 76 to 79 of the 80-byte block, the last one that fits.
    EXPECT_EQ(Get32(p + 40 + 4 * 9), gdi::PaletteArgb(gdi::PixelFormat::Pal8)[9] & 0xFFFFFFu);
    EXPECT_EQ(rows, std::vector<std::uint8_t>(8, 0));
    GlobalUnlock(h);
    GlobalFree(h);
    DeleteObject(bitmap);
}

TEST(DibTransferTest, TopDownRowsAreReadAndWrittenTopFirst) {
    Dib dib(1, -2, 24, 0);
    PutBgr(dib.Row(0), 0x111111);  // stored first: the top row
    PutBgr(dib.Row(1), 0x222222);
    HBITMAP bitmap = CreateBitmap(1, 2, 1, 24, nullptr);
    EXPECT_EQ(SetDIBits(nullptr, bitmap, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 2);
    // ReadBack lists the top row first, so the colours appear in the order they were stored.
    EXPECT_EQ(ReadBack(bitmap, 1, 2), (std::vector<std::uint32_t>{0x111111, 0x222222}));
    Dib out(1, -2, 24, 0);
    EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, out.Bits(), out.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(out.Row(0)[0], 0x11);
    EXPECT_EQ(out.Row(1)[0], 0x22);
    DeleteObject(bitmap);
}

TEST(DibTransferTest, CreateDIBitmapTakesTheContextFormat) {
    DisplayFormatGuard guard;
    Dib dib(3, -2, 24, 0);
    PutBgr(dib.Row(0), 0x123456);
    for (int bits : {8, 24}) {
        gdi::SetDisplayBitsPerPixel(bits);
        // The bitmap takes its depth from this context, made while the display is at the current
        // setting, and not from the 24-bit DIB.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBitmap(dc, &dib.Info()->bmiHeader, CBM_INIT, dib.Bits(),
                                        dib.Info(), DIB_RGB_COLORS);
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        GetObject(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 3);
        // The DIB's height is -2; the bitmap gets its magnitude.
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, bits);
        // The first value read back is the top-left pixel, the only one that was given a colour.
        std::uint32_t top = ReadBack(bitmap, 3, 2)[0];
        EXPECT_EQ(top, bits == 24
                           ? 0x123456u
                           : FromColorref(gdi::DecodeColor(
                                 gdi::PixelFormat::Pal8,
                                 gdi::EncodeColor(gdi::PixelFormat::Pal8, ToColorref(0x123456)))));
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

TEST(DibTransferTest, CreateDIBitmapRefusals) {
    Dib dib(2, 2, 24, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // Without CBM_INIT: just the bitmap, even for rows it could not read.
    dib.Info()->bmiHeader.biCompression = BI_JPEG;
    // The compression is not looked at here, because without CBM_INIT no rows are converted. The
    // same header with CBM_INIT is refused next.
    HBITMAP plain =
        CreateDIBitmap(dc, &dib.Info()->bmiHeader, 0, nullptr, dib.Info(), DIB_RGB_COLORS);
    EXPECT_NE(plain, nullptr);
    DeleteObject(plain);
    EXPECT_EQ(CreateDIBitmap(dc, &dib.Info()->bmiHeader, CBM_INIT, dib.Bits(), dib.Info(),
                             DIB_RGB_COLORS),
              nullptr);
    // Each field is put back before the next refusal is tried, so that every check has one cause.
    // The width 40000 is beyond 32767, the largest SHORT.
    dib.Info()->bmiHeader.biCompression = BI_RGB;
    dib.Info()->bmiHeader.biWidth = 40000;
    EXPECT_EQ(CreateDIBitmap(dc, &dib.Info()->bmiHeader, CBM_INIT, dib.Bits(), dib.Info(),
                             DIB_RGB_COLORS),
              nullptr);
    dib.Info()->bmiHeader.biWidth = 2;
    // After DeleteDC the handle value remains but names no context, and with a good header again
    // that is the one thing left to refuse.
    HDC stale = CreateCompatibleDC(nullptr);
    DeleteDC(stale);
    EXPECT_EQ(CreateDIBitmap(stale, &dib.Info()->bmiHeader, CBM_INIT, dib.Bits(), dib.Info(),
                             DIB_RGB_COLORS),
              nullptr);
    // The same for a deleted bitmap: neither direction finds a target, and both report 0 rows.
    HBITMAP gone = CreateBitmap(2, 2, 1, 24, nullptr);
    DeleteObject(gone);
    EXPECT_EQ(SetDIBits(dc, gone, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(dc, gone, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS), 0);
    DeleteDC(dc);
}

// Long rows take the chunked, streamed paths; widths around the chunk and
// shuffle-group sizes, and odd ones that leave bitmap rows unaligned.
TEST(DibTransferTest, LongRowsRoundTripExactly) {
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(77);
    // At 3 bytes a pixel these widths also vary the row padding: 256 needs none, 257 one byte, 342
    // two and 255 three.
    const std::int32_t widths[] = {255, 256, 257, 341, 342, 343, 529, 1001, 1027};
    const int formats[] = {24, 32};
    for (int bits : formats) {
        for (std::int32_t w : widths) {
            constexpr std::int32_t h = 3;
            Dib src(w, h, 24, 0);
            std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * h);
            for (std::uint32_t r = 0; r < h; ++r) {
                for (std::int32_t x = 0; x < w; ++x) {
                    std::uint32_t v = static_cast<std::uint32_t>(rng()) & 0xFFFFFFu;
                    rgb[r * static_cast<std::uint32_t>(w) + static_cast<std::uint32_t>(x)] = v;
                    PutBgr(src.Row(r) + x * 3, v);
                }
            }
            HBITMAP bitmap =
                CreateBitmap(static_cast<SHORT>(w), h, 1, static_cast<UINT>(bits), nullptr);
            ASSERT_EQ(SetDIBits(nullptr, bitmap, 0, h, src.Bits(), src.Info(), DIB_RGB_COLORS), h);
            // Stored words carry 0xFF on top.
            gdi::PixelBuffer* b = gdi::LookupBitmap(bitmap);
            ASSERT_NE(b, nullptr);
            // Mismatches are counted and checked once per bitmap, so a broken conversion gives one
            // message and not thousands.
            std::int32_t wrong = 0;
            for (std::uint32_t r = 0; r < h; ++r) {
                // The buffer counts rows from the top and the DIB from the bottom, so stored row r
                // is found at h - 1 - r. Pixels are 4 bytes apart here for 24-bit bitmaps as well
                // as 32-bit ones.
                const std::uint8_t* row = b->Row(static_cast<int>(h - 1 - r));
                for (std::int32_t x = 0; x < w; ++x) {
                    std::uint32_t want =
                        0xFF000000u |
                        rgb[r * static_cast<std::uint32_t>(w) + static_cast<std::uint32_t>(x)];
                    wrong += Get32(row + x * 4) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << bits << " bits, width " << w;
            // Back to 24 bits: the same rows, padding zeroed, nothing past them.
            Dib out(w, h, 24, 0, 8);
            // The source's padding is zero from its allocation, so comparing whole rows against it
            // also proves that this filler was overwritten with zeros.
            std::memset(out.Bits(), 0xEE, out.rowBytes() * h + 8);
            ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, h, out.Bits(), out.Info(), DIB_RGB_COLORS), h);
            EXPECT_EQ(Bytes(out.Bits(), out.Bits() + out.rowBytes() * h),
                      Bytes(src.Bits(), src.Bits() + src.rowBytes() * h))
                << bits << " bits, width " << w;
            EXPECT_EQ(Bytes(out.End() - 8, out.End()), Bytes(8, 0xEE)) << w;
            // A block that ends inside the second row.
            const std::uint32_t cut = out.rowBytes() + out.rowBytes() / 2u + 1u;
            HGLOBAL part = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + cut);
            auto* p = static_cast<std::uint8_t*>(GlobalLock(part));
            std::memcpy(p, src.Info(), 40);
            EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, h, p + 40, reinterpret_cast<BITMAPINFO*>(p),
                                DIB_RGB_COLORS),
                      2);
            EXPECT_EQ(Bytes(p + 40, p + 40 + cut), Bytes(src.Bits(), src.Bits() + cut)) << w;
            GlobalUnlock(part);
            GlobalFree(part);
            DeleteObject(bitmap);
        }
    }
}

// New wide bitmaps are opaque black in every pixel that the first call to
// write them leaves alone: its rows, its columns, the end of its block.
TEST(DibTransferTest, NewWideBitmapsAreBlackWhereTheFirstWriteDoesNotReach) {
    struct Case {
        const char* name;
        std::int32_t dibWidth;
        UINT first, count;     // rows given to SetDIBits; count 0: no call
        std::uint32_t cut;     // bytes missing at the block's end
        std::int32_t written;  // pixels written, counted from the bottom-left
    };
    // Rows of four pixels are 12 bytes without padding, so 6 missing bytes are exactly two pixels
    // and leave 10 of 12 written. The narrower picture is judged by column, so its last number is
    // not used.
    const Case cases[] = {
        {"no write", 4, 0, 0, 0, 0},
        {"every row", 4, 0, 3, 0, 12},
        {"the bottom row", 4, 0, 1, 0, 4},
        {"a narrower picture", 3, 0, 3, 0, 0},
        {"a block ending inside the top row", 4, 0, 3, 6, 10},
    };
    for (const Case& c : cases) {
        for (UINT bits : {24u, 32u}) {
            Dib dib(c.dibWidth, 3, 24, 0);
            for (std::uint32_t r = 0; r < 3; ++r) {
                for (int x = 0; x < c.dibWidth; ++x)
                    PutBgr(dib.Row(r) + x * 3, 0x204060u);
            }
            HBITMAP bitmap = CreateBitmap(4, 3, 1, bits, nullptr);
            ASSERT_NE(bitmap, nullptr);
            if (c.count > 0) {
                // The same rows in a block that is `cut` bytes short.
                HGLOBAL shortBlock = GlobalAlloc(
                    GMEM_MOVEABLE,
                    static_cast<DWORD>(dib.End() - reinterpret_cast<std::uint8_t*>(dib.Info()) -
                                       c.cut));
                auto* p = static_cast<std::uint8_t*>(GlobalLock(shortBlock));
                // Copies header and rows but stops `cut` bytes early. With a cut of 6 the block is
                // 40 + 36 - 6 = 70 bytes, and its end is the only limit on the rows.
                std::memcpy(p, dib.Info(),
                            static_cast<std::size_t>(
                                dib.End() - reinterpret_cast<std::uint8_t*>(dib.Info()) - c.cut));
                SetDIBits(nullptr, bitmap, c.first, c.count, p + 40,
                          reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
                GlobalUnlock(shortBlock);
                GlobalFree(shortBlock);
            }
            // Looks at the stored words themselves, since ReadBack masks away the top byte that
            // has to be 0xFF here.
            const gdi::PixelBuffer* buffer = gdi::LookupBitmap(bitmap);
            for (std::int32_t y = 0; y < 3; ++y) {
                for (std::int32_t x = 0; x < 4; ++x) {
                    // Numbers the pixels in the order a bottom-up DIB stores them. With 10
                    // written, the top row's x = 1 is number 9 and drawn, while x = 2 is number 10
                    // and stays black.
                    const std::int32_t fromBottomLeft = (2 - y) * 4 + x;
                    const bool drawn = c.dibWidth == 4 ? fromBottomLeft < c.written
                                                       : x < c.dibWidth && c.count > 0;
                    std::uint32_t stored;
                    std::memcpy(&stored, buffer->Row(y) + x * 4, 4);
                    EXPECT_EQ(stored, drawn ? 0xFF204060u : 0xFF000000u)
                        << c.name << ", " << bits << " bits, pixel " << x << ", " << y;
                }
            }
            DeleteObject(bitmap);
        }
    }
}

// One-bit bitmaps read back as one-bit rows eight pixels a step, against a
// bit-by-bit model from GetPixel, for widths that end anywhere in a byte
// and rows long enough to go by the cached row.
TEST(DibTransferTest, OneBitBitmapsPackLikeTheirPixelsOnRandomInputs) {
    std::mt19937 rng(1611);
    for (int round = 0; round < 60; ++round) {
        // The first 50 rounds use widths from 1 to 70, which end at every position in a byte. The
        // last 10 use 8200 to 17199, still within a SHORT.
        const std::int32_t width = round < 50 ? static_cast<std::int32_t>(rng() % 70 + 1)
                                              : static_cast<std::int32_t>(rng() % 9000 + 8200);
        const std::int32_t height = static_cast<std::int32_t>(rng() % 3 + 1);
        HBITMAP bitmap =
            CreateBitmap(static_cast<SHORT>(width), static_cast<SHORT>(height), 1, 1, nullptr);
        ASSERT_NE(bitmap, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                if (rng() % 2)
                    SetPixel(dc, static_cast<SHORT>(x), static_cast<SHORT>(y), 0xFFFFFF);
            }
        }
        Dib out(width, height, 1, 2);
        // Starting from zero makes the unused bits after the last pixel and the padding bytes part
        // of the comparison.
        std::vector<std::uint8_t> expected(out.rowBytes() * static_cast<std::uint32_t>(height), 0);
        for (std::int32_t y = 0; y < height; ++y) {
            std::uint8_t* row =
                &expected[out.rowBytes() * static_cast<std::uint32_t>(height - 1 - y)];
            for (std::int32_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Reading each
                // pixel with GetPixel means the model need not assume what a new bitmap holds
                // where no pixel was set.
                if (GetPixel(dc, static_cast<SHORT>(x), static_cast<SHORT>(y)) == 0xFFFFFF)
                    row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80u >> (x % 8)));
            }
        }
        // The bitmap is taken out of the context first, as GetDIBits requires of its bitmap and as
        // DeleteObject needs later.
        SelectObject(dc, old);
        ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), out.Bits(), out.Info(),
                            DIB_RGB_COLORS),
                  height);
        EXPECT_EQ(Bytes(out.Bits(), out.Bits() + expected.size()), expected)
            << "round " << round << ", " << width << " x " << height;
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

}  // namespace
