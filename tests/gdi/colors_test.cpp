// Display formats, system palettes and the nearest-colour rule.
#include "platform/gdi/device.h"
#include "platform/gdi/display.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using gdi::PixelFormat;

// The palettes hold 0xAARRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change places and
// the top byte is dropped.
COLORREF FromArgb(std::uint32_t argb) {
    return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8),
               static_cast<BYTE>(argb));
}

// The rule itself: least squared distance, ties to the lower index.
std::uint32_t Nearest(const std::uint32_t* palette, int count, COLORREF c) {
    int best = 0;
    // A negative value marks that no entry has been measured yet, so entry 0 is taken whatever its
    // distance.
    long bestDist = -1;
    for (int i = 0; i < count; ++i) {
        long dr = long(GetRValue(c)) - long((palette[i] >> 16) & 0xFF);
        long dg = long(GetGValue(c)) - long((palette[i] >> 8) & 0xFF);
        long db = long(GetBValue(c)) - long(palette[i] & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie; with <= the higher index would
        // win.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return static_cast<std::uint32_t>(best);
}

// The display depth is state shared by the whole process, so it goes back to 24 bits after each of
// these tests, even one that stopped at a failed assertion.
class DisplayFormat : public ::testing::Test {
  protected:
    void TearDown() override { gdi::SetDisplayBitsPerPixel(24); }
};

TEST(Palettes, ClassicColoursInClassicPlaces) {
    const std::uint32_t* p4 = gdi::PaletteArgb(PixelFormat::Pal4);
    EXPECT_EQ(p4[0], 0xFF000000u);
    EXPECT_EQ(p4[1], 0xFF800000u);
    EXPECT_EQ(p4[7], 0xFFC0C0C0u);
    EXPECT_EQ(p4[8], 0xFF808080u);
    EXPECT_EQ(p4[12], 0xFF0000FFu);
    EXPECT_EQ(p4[15], 0xFFFFFFFFu);
    const std::uint32_t* p8 = gdi::PaletteArgb(PixelFormat::Pal8);
    // The static colours: the first eight and the last eight of the 16-colour
    // set sit at both ends of the 256-colour palette.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p8[i], p4[i]) << i;
        EXPECT_EQ(p8[248 + i], p4[8 + i]) << i;
    }
    const std::uint32_t* mono = gdi::PaletteArgb(PixelFormat::Mono1);
    EXPECT_EQ(mono[0], 0xFF000000u);
    EXPECT_EQ(mono[1], 0xFFFFFFFFu);
}

TEST(NearestColour, EveryPaletteEntryMapsToItself) {
    for (auto [format, count] : {std::pair{PixelFormat::Pal4, 16}, {PixelFormat::Pal8, 256}}) {
        const std::uint32_t* p = gdi::PaletteArgb(format);
        for (int i = 0; i < count; ++i) {
            COLORREF c = FromArgb(p[i]);
            std::uint32_t index = gdi::EncodeColor(format, c);
            // Compared with the full search and not with i, since a colour held twice would be
            // found at its lower index.
            EXPECT_EQ(index, Nearest(p, count, c)) << i;
            EXPECT_EQ(gdi::DecodeColor(format, index), c) << i;
        }
    }
}

TEST(NearestColour, AgreesWithFullSearchOnASpreadOfColours) {
    for (auto [format, count] : {std::pair{PixelFormat::Pal4, 16}, {PixelFormat::Pal8, 256}}) {
        const std::uint32_t* p = gdi::PaletteArgb(format);
        // A fixed seed gives the same 20000 colours on every run, so a failure can be repeated.
        std::uint32_t seed = 12345;
        for (int n = 0; n < 20000; ++n) {
            seed = seed * 1103515245u + 12345u;
            // The lowest bits of such a generator repeat after a few steps; the shift drops four
            // of them and the mask keeps the 24 bits of a COLORREF.
            COLORREF c = (seed >> 4) & 0xFFFFFFu;
            ASSERT_EQ(gdi::EncodeColor(format, c), Nearest(p, count, c)) << std::hex << c;
        }
        // Cell edges and the corners of the cube.
        for (std::uint32_t v : {0u, 7u, 8u, 63u, 64u, 127u, 128u, 191u, 192u, 248u, 255u}) {
            // The three channels move differently, so v = 64 tests (64, 191, 32) and not just a
            // grey.
            COLORREF c = RGB(BYTE(v), BYTE(255 - v), BYTE(v / 2));
            EXPECT_EQ(gdi::EncodeColor(format, c), Nearest(p, count, c)) << v;
        }
    }
}

TEST(NearestColour, InBetweenColours) {
    // Near dark red, near light grey, and a tie between black and dark grey
    // at 64 (distance 3 x 64^2 each way) going to the lower index.
    EXPECT_EQ(gdi::EncodeColor(PixelFormat::Pal4, RGB(140, 10, 5)), 1u);
    // Light grey is 192 in each channel, so the squared distance is 8^2 + 2^2 + 7^2 = 117.
    EXPECT_EQ(gdi::EncodeColor(PixelFormat::Pal4, RGB(200, 190, 185)), 7u);
    EXPECT_EQ(gdi::EncodeColor(PixelFormat::Pal4, RGB(64, 64, 64)), 0u);
    // One step past the tie: black is 3 x 65^2 = 12675 away and dark grey 3 x 63^2 = 11907.
    EXPECT_EQ(gdi::EncodeColor(PixelFormat::Pal4, RGB(65, 65, 65)), 8u);
}

struct WideCase {
    PixelFormat format;
    COLORREF in, out;
};

TEST(WideFormats, StoredOpaqueAndReduced) {
    // The mono rows need a weighted brightness: pure green must turn white and pure blue black,
    // though a plain average is 85 for both.
    const WideCase cases[] = {
        {PixelFormat::Rgb24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {PixelFormat::Rgb32, RGB(250, 128, 7), RGB(250, 128, 7)},
        // 5-5-5: (v & 0xF8) | (v >> 5)
        {PixelFormat::Rgb16, RGB(0xFF, 0x07, 0x80), RGB(0xFF, 0x00, 0x84)},
        {PixelFormat::Rgb16, RGB(0x13, 0x2A, 0xC1), RGB(0x10, 0x29, 0xC6)},
        {PixelFormat::Mono1, RGB(128, 128, 128), RGB(255, 255, 255)},
        {PixelFormat::Mono1, RGB(127, 127, 127), RGB(0, 0, 0)},
        {PixelFormat::Mono1, RGB(0, 255, 0), RGB(255, 255, 255)},
        {PixelFormat::Mono1, RGB(0, 0, 255), RGB(0, 0, 0)},
    };
    for (const WideCase& c : cases) {
        std::uint32_t stored = gdi::EncodeColor(c.format, c.in);
        // Only a wide format stores a colour with an opaque top byte; a palette format stores a
        // small index.
        if (gdi::IsWide(c.format)) {
            EXPECT_EQ(stored >> 24, 0xFFu);
        }
        EXPECT_EQ(gdi::DecodeColor(c.format, stored), c.out) << std::hex << c.in;
    }
}

TEST_F(DisplayFormat, SwitchesTheScreenAndNewContexts) {
    // A depth that is not supported is refused and must leave the current one in force.
    EXPECT_FALSE(gdi::SetDisplayBitsPerPixel(2));
    EXPECT_EQ(gdi::DisplayBitsPerPixel(), 24);
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(bits));
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), bits);
        HDC mem = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), bits);
        // No bitmap has been selected into mem, yet the new bitmap must take the depth of the
        // display and not one bit per pixel.
        HBITMAP bmp = CreateCompatibleBitmap(mem, 2, 2);
        BITMAP bm;
        ASSERT_NE(GetObject(bmp, sizeof(bm), &bm), 0);
        EXPECT_EQ(bm.bmBitsPixel, bits);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
}

TEST_F(DisplayFormat, NearestColourOfTheDisplay) {
    // This one context stays in use through all the switches below, so it must follow the current
    // depth and not the one it was obtained at.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetNearestColor(screen, RGB(13, 200, 77)), RGB(13, 200, 77));
    gdi::SetDisplayBitsPerPixel(4);
    EXPECT_EQ(GetNearestColor(screen, RGB(250, 10, 10)), RGB(255, 0, 0));
    EXPECT_EQ(GetNearestColor(screen, RGB(128, 0, 0)), RGB(128, 0, 0));
    gdi::SetDisplayBitsPerPixel(8);
    // The expected channels are multiples of 51, at a squared distance of only 1 + 4 + 4 = 9.
    EXPECT_EQ(GetNearestColor(screen, RGB(50, 100, 155)), RGB(51, 102, 153));
    gdi::SetDisplayBitsPerPixel(1);
    EXPECT_EQ(GetNearestColor(screen, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(GetNearestColor(nullptr, 0), CLR_INVALID);
}

TEST_F(DisplayFormat, SystemPaletteEntries) {
    HDC screen = GetDC(nullptr);
    // Larger than the largest palette, so that a request for 300 entries has room even if all were
    // written.
    PALETTEENTRY table[300];
    for (PALETTEENTRY& e : table)
        e = PALETTEENTRY{1, 2, 3, 4};
    struct Case {
        int bits;
        UINT start, count, written;
    };
    // The result is the part of the request that lies inside the palette: from 250, 20 entries of
    // 256 leave 6, and from 256 none. Depths without a palette are expected to answer as if they
    // had 256 entries.
    const Case cases[] = {
        {24, 0, 256, 256}, {24, 0, 300, 256}, {8, 250, 20, 6}, {8, 256, 1, 0},
        {4, 0, 256, 16},   {4, 14, 2, 2},     {1, 0, 256, 2},  {32, 0, 2, 2},
    };
    for (const Case& c : cases) {
        gdi::SetDisplayBitsPerPixel(c.bits);
        EXPECT_EQ(GetSystemPaletteEntries(screen, c.start, c.count, table), c.written)
            << c.bits << " " << c.start;
    }
    // Nothing past what was written.
    gdi::SetDisplayBitsPerPixel(4);
    // Refills the table with a mark, since the cases above have overwritten it.
    for (PALETTEENTRY& e : table)
        e = PALETTEENTRY{1, 2, 3, 4};
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 300, table), 16);
    EXPECT_EQ(table[9].peRed, 255);
    EXPECT_EQ(table[9].peGreen, 0);
    EXPECT_EQ(table[9].peFlags, 0);
    // Entry 16 is the first one past the 16-colour palette and must still hold the mark.
    EXPECT_EQ(table[16].peRed, 1);
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 4, nullptr), 0);
}

TEST(SysColors, ClassicScheme) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
}

}  // namespace
