// Invert colors: every entry of the colour table present in the block
// becomes its complement; the pixel rows and the reserved bytes stay.
#include "mono_harness.h"

#include <filesystem>

namespace {

using harness::Bytes;
using harness::MakeDib;
using harness::MakeFile;

void ChooseInvert(DibWindow& w) {
    EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_INVERT));
}

// The block with blue, green and red of `count` entries from `start`
// complemented.
Bytes Inverted(Bytes dib, std::size_t start, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            dib[start + 4 * i + c] = static_cast<BYTE>(~dib[start + 4 * i + c]);
    }
    return dib;
}

// Three entries of an 8-bit image (biClrUsed 3), reserved bytes set.
Bytes ThreeEntries() {
    Bytes dib = MakeDib(4, 2, 8, {0x000000, 0xFF8000, 0xFFFFFF},
                        [](LONG x, LONG y) { return static_cast<DWORD>((x + y) % 3); });
    dib[40 + 3] = 0x5A;
    dib[40 + 4 + 3] = 0xA5;
    return dib;
}

struct EntryCase {
    DWORD before;  // 0x00RRGGBB
    DWORD after;
};

class Invert : public harness::OpsTest, public ::testing::WithParamInterface<int> {};

// The entries the Part lists, at each display format; the view shows the
// inverted colours.
TEST_P(Invert, EntriesAndView) {
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(GetParam()));
    const EntryCase cases[] = {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}, {0x0080FF, 0xFF7F00}};
    std::vector<DWORD> colors;
    for (const EntryCase& c : cases)
        colors.push_back(c.before);
    const Bytes dib = MakeDib(3, 1, 8, colors, [](LONG x, LONG) { return static_cast<DWORD>(x); });
    files = {Write("I.BMP", MakeFile(dib))};
    Run({harness::ChooseOpen, ChooseInvert, [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             ASSERT_EQ(block.size(), dib.size());
             for (std::size_t i = 0; i < std::size(cases); ++i) {
                 const DWORD got = static_cast<DWORD>(block[40 + 4 * i]) |
                                   static_cast<DWORD>(block[40 + 4 * i + 1]) << 8 |
                                   static_cast<DWORD>(block[40 + 4 * i + 2]) << 16;
                 EXPECT_EQ(got, cases[i].after) << i;
             }
             EXPECT_EQ(w.saved, 0);
             std::vector<std::uint32_t> px;
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 3, 1}, px));
             EXPECT_EQ(px[0], 0xFFFFFFu);
             EXPECT_EQ(px[1], 0x000000u);
         }});
    EXPECT_EQ(stepsRun, 3u);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Display, Invert, ::testing::Values(1, 4, 8, 16, 24, 32),
                         [](const auto& info) { return "bpp" + std::to_string(info.param); });

class InvertTest : public harness::OpsTest {};

// Twice gives the table back, but the image stays unsaved. Only the
// biClrUsed entries change; the reserved bytes and the rows stay.
TEST_F(InvertTest, TwiceGivesTheTableBack) {
    const Bytes dib = ThreeEntries();
    files = {Write("T.BMP", MakeFile(dib))};
    Run({harness::ChooseOpen, ChooseInvert,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), Inverted(dib, 40, 3));
             EXPECT_EQ(w.saved, 0);
         },
         ChooseInvert,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 0);
         }});
    EXPECT_EQ(stepsRun, 5u);
    EXPECT_TRUE(Boxes().empty());
}

// Black and white become white and black; the pixel bits stay.
TEST_F(InvertTest, OneBitImageShowsWhiteOnBlack) {
    const Bytes dib = MakeDib(8, 1, 1, {0x000000, 0xFFFFFF},
                              [](LONG x, LONG) { return static_cast<DWORD>(x < 2 ? 1 : 0); });
    files = {Write("M.BMP", MakeFile(dib))};
    Run({harness::ChooseOpen, ChooseInvert, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), Inverted(dib, 40, 2));
             std::vector<std::uint32_t> px;
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 8, 1}, px));
             EXPECT_EQ(px[0], 0x000000u);
             EXPECT_EQ(px[1], 0x000000u);
             EXPECT_EQ(px[2], 0xFFFFFFu);
             EXPECT_EQ(px[7], 0xFFFFFFu);
         }});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InvertTest, TrueColorIsRefused) {
    const Bytes dib = MakeDib(3, 2, 24, {}, [](LONG x, LONG) { return 0x102030u * x; });
    files = {Write("R.BMP", MakeFile(dib))};
    Run({harness::ChooseOpen, harness::Smudge, ChooseInvert, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(harness::Smudged(w));
         }});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "This is a True Color Bitmap\nIt cannot be inverted");
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_NE(Boxes()[0].owner, nullptr);
}

// A header announcing 0x1234 entries in a block that holds 5 and a half:
// the five are inverted, nothing past them is touched.
TEST_F(InvertTest, OnlyTheEntriesInsideTheBlock) {
    Bytes dib = MakeDib(2, 2, 8, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F},
                        [](LONG, LONG) { return 0u; });
    dib.resize(40 + 5 * 4 + 2, 0x77);
    harness::Put32(dib, 32, 0x12341234);
    files = {Write("P.BMP", MakeFile(dib))};
    Run({harness::ChooseOpen, ChooseInvert,
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), Inverted(dib, 40, 5)); }});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InvertTest, CorpusBadPaletteSize) {
    const std::filesystem::path file =
        std::filesystem::path(PIXMEND_TESTDATA) / "bmpsuite" / "b" / "badpalettesize.bmp";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the BMP corpus is not present";
    const Bytes contents = harness::ReadAll(file.string());
    const Bytes dib(contents.begin() + 14, contents.end());
    const std::size_t present = (dib.size() - 40) / 4;
    files = {file.string()};
    Run({harness::ChooseOpen, ChooseInvert,
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), Inverted(dib, 40, present)); }});
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
