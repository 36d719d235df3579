// Monochromatic without Dithering: the threshold dialog, the decision on the
// colour table, the one-bit image written into the block, and the refusals
// and failures that leave the image as it was.
#include "mono_harness.h"

#include "ops/mono_dib.h"
#include "platform/resources.h"

#include <filesystem>
#include <new>

namespace {

// A test may refuse the allocations of one size made with the nothrow form
// of new[], the way the platform asks for its row buffers.
std::size_t g_refuseBytes = 0;
int g_refused = 0;

}  // namespace

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    if (g_refuseBytes != 0 && bytes == g_refuseBytes) {
        ++g_refused;
        return nullptr;
    }
    try {
        return ::operator new[](bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using harness::Bytes;
using harness::MakeDib;
using harness::MakeFile;

// Entries around the decisions: pure black and white, the sum equal to 3 x
// 128 and one above it, the faintest colour, a near white, and two more.
const std::vector<DWORD> kEntries = {
    0x000000, 0xFFFFFF, 0x808080, 0x818080, 0x010000, 0xFFFFFE, 0x0000FF, 0xC86455,
};

// Row 0 shows entries 0 to 7, row 1 the same backwards.
Bytes Entries8() {
    return MakeDib(8, 2, 8, kEntries, [](LONG x, LONG y) { return y == 0 ? x : 7 - x; });
}

std::string Reversed(std::string s) {
    return std::string(s.rbegin(), s.rend());
}

struct ThresholdCase {
    const char* name;
    const char* typed;
    const char* row0;  // the bit of each entry
};

const ThresholdCase kThresholds[] = {
    {"t255_all_black", "255", "00000000"},          {"t0_all_but_black", "0", "01111111"},
    {"t128_equal_sum_is_black", "128", "01010101"}, {"empty_reads_as_0", "", "01111111"},
    {"letters_read_as_0", "abc", "01111111"},
};

class Threshold : public harness::OpsTest,
                  public ::testing::WithParamInterface<std::tuple<ThresholdCase, int>> {};

// Each entry is decided on its own; the result shows in the view.
TEST_P(Threshold, Result) {
    // Named apart rather than bound together: clang 14 cannot capture a
    // structured binding in a lambda.
    const auto& c = std::get<0>(GetParam());
    const auto displayBits = std::get<1>(GetParam());
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(displayBits));
    files = {Write("E.BMP", MakeFile(Entries8()))};
    harness::AnswerMono({c.typed});
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             harness::ExpectMonoLayout(block, 8, 2);
             const auto bits = harness::MonoBits(block, 8, 2);
             ASSERT_EQ(bits.size(), 2u);
             EXPECT_EQ(harness::BitString(bits[0]), c.row0);
             EXPECT_EQ(harness::BitString(bits[1]), Reversed(c.row0));
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(w.saved, 0);
             EXPECT_EQ(std::string(w.fileName), Path("E.BMP"));
             // The view shows the new image.
             std::vector<std::uint32_t> px;
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 8, 1}, px));
             for (std::size_t x = 0; x < 8; ++x)
                 EXPECT_EQ(px[x], c.row0[x] == '1' ? 0xFFFFFFu : 0u) << x;
         }});
    EXPECT_EQ(stepsRun, 3u);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Entries, Threshold,
                         ::testing::Combine(::testing::ValuesIn(kThresholds),
                                            ::testing::Values(1, 4, 8, 16, 24, 32)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_bpp" +
                                    std::to_string(std::get<1>(info.param));
                         });

struct SizeCase {
    const char* name;
    LONG width;
    LONG height;
    WORD bits;
    DWORD before;  // block size of the image
    DWORD after;   // block size of the result
};

class ThresholdSizes : public harness::OpsTest, public ::testing::WithParamInterface<SizeCase> {};

// A checkerboard of black and white entries comes out as the same
// checkerboard of bits, rows padded to 32 bits.
TEST_P(ThresholdSizes, Block) {
    const SizeCase& c = GetParam();
    const std::vector<DWORD> colors = c.bits == 1
                                          ? std::vector<DWORD>{0x000000, 0xFFFFFF}
                                          : std::vector<DWORD>(std::size_t{1} << c.bits, 0xFFFFFF);
    std::vector<DWORD> table = colors;
    table[0] = 0x000000;
    const Bytes dib = MakeDib(c.width, c.height, c.bits, table,
                              [](LONG x, LONG y) { return static_cast<DWORD>((x + y) % 2); });
    ASSERT_EQ(dib.size(), c.before);
    files = {Write("S.BMP", MakeFile(dib))};
    harness::AnswerMono({"128"});
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             EXPECT_EQ(block.size(), c.after);
             harness::ExpectMonoLayout(block, c.width, c.height);
             const auto bits = harness::MonoBits(block, c.width, c.height);
             ASSERT_EQ(bits.size(), static_cast<std::size_t>(c.height));
             for (LONG y = 0; y < c.height; ++y) {
                 for (LONG x = 0; x < c.width; ++x)
                     ASSERT_EQ(bits[y][x], (x + y) % 2) << x << ", " << y;
             }
             // The padding after each row's last pixel is zero.
             const DWORD row = DibRowBytes(c.width, 1);
             for (LONG y = 0; y < c.height; ++y) {
                 for (LONG x = c.width; x < static_cast<LONG>(row * 8); ++x) {
                     const BYTE b = block[48 + row * static_cast<DWORD>(y) + x / 8];
                     ASSERT_EQ((b >> (7 - x % 8)) & 1, 0) << "row " << y << " bit " << x;
                 }
             }
         }});
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ThresholdSizes,
    ::testing::Values(SizeCase{"w640_h480", 640, 480, 8, 40 + 1024 + 640 * 480, 80 * 480 + 48},
                      SizeCase{"w33_h10", 33, 10, 8, 40 + 1024 + 36 * 10, 128},
                      SizeCase{"w1_h1", 1, 1, 8, 40 + 1024 + 4, 52},
                      SizeCase{"one_bit_keeps_its_size", 30, 5, 1, 48 + 4 * 5, 48 + 4 * 5},
                      SizeCase{"four_bits", 9, 3, 4, 40 + 64 + 8 * 3, 48 + 4 * 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* typed;
    bool dither;
};

class ThresholdRefused : public harness::OpsTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

// Ok with a value outside 0 to 255 keeps the dialog open with the edit
// enabled and focused, also when Dithering had disabled it.
TEST_P(ThresholdRefused, DialogStays) {
    const RefusedCase& c = GetParam();
    const Bytes dib = Entries8();
    files = {Write("E.BMP", MakeFile(dib))};
    int handled = 0;
    automation::OnDialog([&](HWND d, const std::string& name) {
        ASSERT_EQ(name, "MonoDlg");
        ++handled;
        HWND edit = GetDlgItem(d, harness::kThresholdEdit);
        SetDlgItemText(d, harness::kThresholdEdit, c.typed);
        if (c.dither) {
            automation::ClickButton(d, harness::kDitheringBox);
            EXPECT_FALSE(IsWindowEnabled(edit));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, harness::kDitheringBox));
        }
        automation::ClickButton(d, IDOK);
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_TRUE(IsWindowEnabled(edit));
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(IsDlgButtonChecked(d, harness::kDitheringBox), c.dither ? 1u : 0u);
        automation::ClickButton(d, IDCANCEL);
    });
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
         }});
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdRefused,
                         ::testing::Values(RefusedCase{"above_255", "256", false},
                                           RefusedCase{"negative", "-1", false},
                                           RefusedCase{"above_255_dithering", "256", true},
                                           RefusedCase{"negative_dithering", "-1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class MonoDialog : public harness::OpsTest {};

// Each use starts from 128 with Dithering clear, the edit focused, whatever
// the use before left; Cancel changes nothing and repaints nothing.
TEST_F(MonoDialog, OpensWith128CancelKeeps) {
    const Bytes dib = Entries8();
    files = {Write("E.BMP", MakeFile(dib))};
    struct Seen {
        std::string text;
        UINT checked;
        bool editEnabled;
        bool editFocused;
    };
    std::vector<Seen> seen;
    automation::OnDialog([&](HWND d, const std::string&) {
        char text[16] = {};
        GetDlgItemText(d, harness::kThresholdEdit, text, sizeof text);
        HWND edit = GetDlgItem(d, harness::kThresholdEdit);
        seen.push_back({text, IsDlgButtonChecked(d, harness::kDitheringBox),
                        IsWindowEnabled(edit) != 0, GetFocus() == edit});
        SetDlgItemText(d, harness::kThresholdEdit, "7");
        automation::ClickButton(d, harness::kDitheringBox);
        automation::ClickButton(d, IDCANCEL);
    });
    Run({harness::ChooseOpen, harness::Smudge, harness::ChooseMono, harness::ChooseMono,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(harness::Smudged(w));
             EXPECT_TRUE(IsWindowEnabled(w.hwnd));
         }});
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.text, "128");
        EXPECT_EQ(s.checked, 0u);
        EXPECT_TRUE(s.editEnabled);
        EXPECT_TRUE(s.editFocused);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MonoDialog, CloseBoxCancels) {
    const Bytes dib = Entries8();
    files = {Write("E.BMP", MakeFile(dib))};
    automation::OnDialog([](HWND d, const std::string&) { automation::ClickCloseBox(d); });
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
         }});
    EXPECT_TRUE(Boxes().empty());
}

// A dialog that cannot be made (DialogBox gives -1) converts nothing.
TEST_F(MonoDialog, DialogThatCannotBeMadeChangesNothing) {
    const Bytes dib = Entries8();
    files = {Write("E.BMP", MakeFile(dib))};
    // Items announced without a table: the window system cannot build it.
    static const resources::Dialog kBroken{WS_POPUP, 0, 0, 10, 10, "Broken", nullptr, 1};
    Run({harness::ChooseOpen,
         [](DibWindow&) { ASSERT_TRUE(resources::RegisterDialog("MonoDlg", &kBroken)); },
         harness::ChooseMono,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(IsWindowEnabled(w.hwnd));
         }});
    EXPECT_EQ(stepsRun, 4u);
    EXPECT_TRUE(Boxes().empty());
}

// A header announcing more entries than its block holds, and no rows.
Bytes ShortTable() {
    Bytes dib = MakeDib(4, 2, 8, {0x000000, 0xFFFFFF, 0x102030, 0xF0E0D0, 0x808080, 0x7F7F7F},
                        [](LONG, LONG) { return 0u; });
    dib.resize(40 + 6 * 4);
    harness::Put32(dib, 32, 0x12341234);
    return dib;
}

struct FailureCase {
    const char* name;
    Bytes dib;
    std::uint64_t limit;  // 0: none
    const char* message;
};

class ThresholdFailure : public harness::OpsTest,
                         public ::testing::WithParamInterface<FailureCase> {};

// The image, its colour table included, and `saved` stay exactly as they
// were, and the view is not repainted.
TEST_P(ThresholdFailure, ImageKept) {
    const FailureCase& c = GetParam();
    files = {Write("F.BMP", MakeFile(c.dib))};
    harness::MonoAnswer answer{"128"};
    if (c.limit != 0)
        answer.beforeOk = [&] { kernel::SetMemoryLimit(c.limit); };
    harness::AnswerMono(answer);
    Run({harness::ChooseOpen, harness::Smudge, harness::ChooseMono, [&](DibWindow& w) {
             kernel::SetMemoryLimit(0);
             EXPECT_EQ(harness::BlockOf(w), c.dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_TRUE(harness::Smudged(w));
         }});
    EXPECT_EQ(stepsRun, 4u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_NE(Boxes()[0].owner, nullptr);
}

// 2 x 1000 at 4 bits: the table copy takes 104 bytes, the one-bit device
// bitmap 2000, the result block 4048.
Bytes Tall4() {
    return MakeDib(2, 1000, 4, {0x000000, 0x808080, 0xFFFFFF},
                   [](LONG x, LONG y) { return static_cast<DWORD>((x + y) % 3); });
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ThresholdFailure,
    ::testing::Values(
        FailureCase{"no_one_bit_bitmap", Tall4(), 1999, "Out of memory"},
        FailureCase{"block_not_resized", Tall4(), 3000, "Out of memory"},
        FailureCase{"no_table_copy", Tall4(), 100, "Out of memory"},
        FailureCase{"top_down_rows", harness::SizedDib(4, -3, 8), 0, "Out of memory"},
        FailureCase{"true_color", MakeDib(3, 2, 24, {}, [](LONG x, LONG) { return 0x102030u * x; }),
                    0, "This is a True Color Bitmap\nUse the Dithering option to convert to mono"},
        FailureCase{"wider_than_32767", harness::SizedDib(32768, 2, 8), 0, harness::kTooLarge},
        FailureCase{"taller_than_32767", harness::SizedDib(2, 40000, 8), 0, harness::kTooLarge},
        FailureCase{"taller_top_down", harness::SizedDib(2, -40000, 8), 0, harness::kTooLarge},
        FailureCase{"height_65537", harness::SizedDib(2, 65537, 1), 0, harness::kTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

class ThresholdTable : public harness::OpsTest {};

// Only the entries inside the block are read; rows beyond it read as none.
TEST_F(ThresholdTable, MoreEntriesThanTheBlock) {
    files = {Write("P.BMP", MakeFile(ShortTable()))};
    harness::AnswerMono({"128"});
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             harness::ExpectMonoLayout(block, 4, 2);
             EXPECT_EQ(harness::BitString(harness::MonoBits(block, 4, 2)[0]), "0000");
             EXPECT_EQ(w.saved, 0);
         }});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ThresholdTable, CorpusBadPaletteSize) {
    const std::filesystem::path file =
        std::filesystem::path(PIXMEND_TESTDATA) / "bmpsuite" / "b" / "badpalettesize.bmp";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the BMP corpus is not present";
    files = {file.string()};
    harness::AnswerMono({"128"});
    Run({harness::ChooseOpen,
         [&](DibWindow& w) {
             ASSERT_EQ(w.hasImage, 1);
             const Bytes block = harness::BlockOf(w);
             ASSERT_GT(DibNumColors(CopyDibHeader(block.data(), block.size())),
                       DibColorsInBlock(CopyDibHeader(block.data(), block.size()),
                                        static_cast<DWORD>(block.size())));
             automation::ChooseMenuCommand(w.hwnd, IDM_MONO);
         },
         [&](DibWindow& w) { harness::ExpectMonoLayout(harness::BlockOf(w), 127, 64); }});
    EXPECT_TRUE(Boxes().empty());
}

// The one-bit store that both conversions end with.
class MonoStore : public harness::OpsTest {};

// Rows the conversion back does not write are black, not the old image's
// bytes that the block keeps after shrinking in place.
TEST_F(MonoStore, RowsNotWrittenAreBlack) {
    // One-bit rows of 8200 pixels take 1028 bytes, which the platform packs
    // through a row buffer of that size.
    constexpr DWORD kRowBytes = 1028;
    const Bytes dib = MakeDib(8200, 4, 8, {0xFFFFFF, 0xFFFFFF}, [](LONG, LONG) { return 1u; });
    files = {Write("WIDE.BMP", MakeFile(dib))};
    harness::MonoAnswer answer{"128"};
    answer.beforeOk = [] { g_refuseBytes = kRowBytes; };
    harness::AnswerMono(answer);
    Bytes result;
    g_refused = 0;
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             g_refuseBytes = 0;
             result = harness::BlockOf(w);
         }});
    g_refuseBytes = 0;
    ASSERT_GT(g_refused, 0) << "no row buffer of " << kRowBytes << " was asked for";
    ASSERT_EQ(result.size(), 48u + kRowBytes * 4);
    EXPECT_EQ(std::count(result.begin() + 48, result.end(), 0),
              static_cast<std::ptrdiff_t>(kRowBytes * 4));
}

// A block that is resized but then cannot be locked holds no new image:
// that is a failure, not a success.
TEST_F(MonoStore, ANewBlockThatCannotBeLockedIsAFailure) {
    const Bytes dib = MakeDib(64, 8, 8, {0x000000, 0xFFFFFF}, [](LONG x, LONG) { return x & 1u; });
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), dib.data(), dib.size());
    GlobalUnlock(block);
    const HGLOBAL before = block;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(64, 8, 1, 1, nullptr);
    kernel::FailLocksAfter(0);
    EXPECT_FALSE(StoreMonoImage(&block, dc, mono, MonoLayoutOf(64, 8)));
    kernel::FailLocksAfter(kernel::kLocksNeverFail);
    EXPECT_EQ(block, before) << "the image is still the old block";
    ASSERT_EQ(GlobalSize(block), dib.size());
    EXPECT_EQ(std::memcmp(GlobalLock(block), dib.data(), dib.size()), 0);
    GlobalUnlock(block);
    GlobalFree(block);
    DeleteObject(mono);
    DeleteDC(dc);
}

}  // namespace
