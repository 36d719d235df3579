// Monochromatic with Dithering: every pixel decided by the brush pattern on
// a one-bit surface, row by row under the progress dialog, with Cancel, the
// percentages, the view repainting meanwhile, and the failures that leave
// the image as it was.
#include "mono_harness.h"

#include <algorithm>

namespace {

using harness::Bytes;
using harness::MakeDib;
using harness::MakeFile;

const harness::MonoAnswer kDither{"128", true};

constexpr LONG kW = 20;
constexpr LONG kH = 10;

// Black, white, then two intermediate colours over most of the picture.
DWORD Picture(LONG x, LONG y) {
    if (x < 3)
        return 0x000000;
    if (x < 6)
        return 0xFFFFFF;
    return y < kH / 2 ? 0x808080 : 0x1EC85A;
}

// The same picture with a colour table.
Bytes Indexed() {
    const std::vector<DWORD> colors{0x000000, 0xFFFFFF, 0x808080, 0x1EC85A};
    return MakeDib(kW, kH, 4, colors, [&](LONG x, LONG y) {
        const DWORD c = Picture(x, y);
        return static_cast<DWORD>(std::find(colors.begin(), colors.end(), c) - colors.begin());
    });
}

// What the platform's brush gives at each pixel of a one-bit bitmap for the
// picture's colours as the display holds them.
std::vector<std::vector<int>> Expected() {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(kW, kH, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    std::vector<std::vector<int>> bits(kH, std::vector<int>(kW));
    for (SHORT y = 0; y < kH; ++y) {
        for (SHORT x = 0; x < kW; ++x) {
            HBRUSH brush =
                CreateSolidBrush(harness::ColorRefOf(harness::ShownColor(Picture(x, y))));
            RECT all{0, 0, kW, kH};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            bits[y][x] = GetPixel(dc, x, y) == RGB(255, 255, 255) ? 1 : 0;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return bits;
}

class Dither : public harness::OpsTest,
               public ::testing::WithParamInterface<std::tuple<WORD, int>> {};

// Black gives 0 and white 1 exactly; the intermediate colours take the
// pattern anchored at the top-left pixel, after being reduced to what the
// display holds. A picture without colour table is converted like any other.
TEST_P(Dither, Result) {
    // Named apart rather than bound together: clang 14 cannot capture a
    // structured binding in a lambda.
    const auto bits = std::get<0>(GetParam());
    const auto displayBits = std::get<1>(GetParam());
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(displayBits));
    const Bytes dib = bits == 24 ? MakeDib(kW, kH, 24, {}, Picture) : Indexed();
    files = {Write("D.BMP", MakeFile(dib))};
    std::vector<std::string> shown;
    harness::AnswerMono(kDither, &shown);
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             harness::ExpectMonoLayout(block, kW, kH);
             const auto got = harness::MonoBits(block, kW, kH);
             const auto want = Expected();
             ASSERT_EQ(got.size(), want.size());
             for (LONG y = 0; y < kH; ++y) {
                 EXPECT_EQ(harness::BitString(got[y]), harness::BitString(want[y])) << "row " << y;
                 EXPECT_EQ(harness::BitString(got[y]).substr(0, 6), "000111");
             }
             if (displayBits >= 4) {
                 // Grey takes both bits, depending on the place.
                 const std::string row = harness::BitString(got[0]).substr(6);
                 EXPECT_NE(row.find('0'), std::string::npos);
                 EXPECT_NE(row.find('1'), std::string::npos);
             }
             EXPECT_EQ(w.saved, 0);
             EXPECT_TRUE(IsWindowEnabled(w.hwnd));
             // The main window takes the focus and hands it to its view.
             EXPECT_EQ(GetFocus(), w.view->hwnd);
             EXPECT_EQ(automation::TopLevelWindows().size(), 1u);
             std::vector<std::uint32_t> px;
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, kW, 1}, px));
             for (LONG x = 0; x < kW; ++x)
                 EXPECT_EQ(px[x], got[0][x] ? 0xFFFFFFu : 0u) << x;
         }});
    EXPECT_EQ(stepsRun, 3u);
    EXPECT_EQ(shown, (std::vector<std::string>{"MonoDlg", "DitheringDlg"}));
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Display, Dither,
                         ::testing::Combine(::testing::Values(WORD{24}, WORD{4}),
                                            ::testing::Values(1, 4, 8, 16, 24, 32)),
                         [](const auto& info) {
                             return "image" + std::to_string(std::get<0>(info.param)) + "_bpp" +
                                    std::to_string(std::get<1>(info.param));
                         });

struct PercentCase {
    LONG height;
    std::vector<std::string> first;  // the percentages of the first rows
};

class DitherPercent : public harness::OpsTest, public ::testing::WithParamInterface<PercentCase> {};

// The percentage is shown before each row is worked, truncated; the last
// row shows 100. Meanwhile the main window is disabled and the focus is in
// the dialog, on its Cancel button.
TEST_P(DitherPercent, ShownBeforeEachRow) {
    const PercentCase& c = GetParam();
    files = {Write("H.BMP", MakeFile(MakeDib(2, c.height, 24, {}, Picture)))};
    harness::AnswerMono(kDither);
    std::vector<std::string> texts;
    harness::OnDitherRow([&](HWND dialog, int row, const std::string& text) {
        texts.push_back(text);
        if (row == 0) {
            EXPECT_TRUE(IsWindowVisible(dialog));
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
            EXPECT_FALSE(IsWindowEnabled(GetParent(dialog)));
        }
    });
    Run({harness::ChooseOpen, harness::ChooseMono,
         [&](DibWindow& w) { harness::ExpectMonoLayout(harness::BlockOf(w), 2, c.height); }});
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(c.height));
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + c.first.size()), c.first);
    EXPECT_EQ(texts.back(), "100");
}

INSTANTIATE_TEST_SUITE_P(Heights, DitherPercent,
                         ::testing::Values(PercentCase{1, {"100"}},
                                           PercentCase{7, {"14", "28", "42", "57", "71", "85"}},
                                           PercentCase{300, {"0", "0", "1", "1", "1", "2"}}),
                         [](const auto& info) { return "h" + std::to_string(info.param.height); });

enum class Stop { kButton, kEscape, kCloseBox };

struct CancelCase {
    const char* name;
    Stop how;
    int row;  // the row during whose pump the user cancels
};

class DitherCancel : public harness::OpsTest, public ::testing::WithParamInterface<CancelCase> {};

// The row being worked is finished, then everything is dropped: the image
// and `saved` stay, the main window is enabled and has the focus.
TEST_P(DitherCancel, KeepsTheImage) {
    const CancelCase& c = GetParam();
    const Bytes dib = MakeDib(3, kH, 24, {}, Picture);
    files = {Write("C.BMP", MakeFile(dib))};
    harness::AnswerMono(kDither);
    int rows = 0;
    harness::OnDitherRow([&](HWND dialog, int row, const std::string&) {
        rows = row + 1;
        if (row != c.row)
            return;
        switch (c.how) {
            case Stop::kButton:
                automation::ClickClient(GetDlgItem(dialog, IDCANCEL), 3, 3);
                break;
            case Stop::kEscape:
                automation::SendKey(VK_ESCAPE);
                break;
            case Stop::kCloseBox:
                automation::ClickCloseBox(dialog);
                break;
        }
    });
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(IsWindowEnabled(w.hwnd));
             // The main window takes the focus and hands it to its view.
             EXPECT_EQ(GetFocus(), w.view->hwnd);
             EXPECT_EQ(automation::TopLevelWindows().size(), 1u);
         }});
    EXPECT_EQ(stepsRun, 3u);
    EXPECT_EQ(rows, c.row + 1);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, DitherCancel,
                         ::testing::Values(CancelCase{"button_first_row", Stop::kButton, 0},
                                           CancelCase{"button", Stop::kButton, 4},
                                           CancelCase{"escape", Stop::kEscape, 4},
                                           CancelCase{"close_box", Stop::kCloseBox, 4},
                                           CancelCase{"escape_last_row", Stop::kEscape, kH - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class DitherTest : public harness::OpsTest {};

// The view is painted while the dither runs, from the block as it was.
TEST_F(DitherTest, ViewRepaintsMeanwhile) {
    files = {Write("V.BMP", MakeFile(MakeDib(kW, kH, 24, {}, Picture)))};
    harness::AnswerMono(kDither);
    bool smudged = false;
    bool repainted = false;
    std::uint32_t shown = 0;
    harness::OnDitherRow([&](HWND, int row, const std::string&) {
        auto* w = static_cast<DibWindow*>(theApp->mainWindow);
        if (row == 1) {
            harness::Smudge(*w);
            smudged = harness::Smudged(*w);
            InvalidateRect(w->view->hwnd, nullptr, TRUE);
        } else if (row == 3) {
            repainted = !harness::Smudged(*w);
            std::vector<std::uint32_t> px;
            automation::ReadClientPixels(w->view->hwnd, RECT{4, 0, 5, 1}, px);
            shown = px.empty() ? 0 : px[0];
        }
    });
    Run({harness::ChooseOpen, harness::ChooseMono});
    EXPECT_TRUE(smudged);
    EXPECT_TRUE(repainted);
    EXPECT_EQ(shown, Picture(4, 0));
}

struct FailureCase {
    const char* name;
    Bytes dib;
    int displayBits;
    std::uint64_t limit;  // 0: none
    const char* message;
};

class DitherFailure : public harness::OpsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DitherFailure, ImageKept) {
    const FailureCase& c = GetParam();
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(c.displayBits));
    files = {Write("F.BMP", MakeFile(c.dib))};
    harness::MonoAnswer answer = kDither;
    if (c.limit != 0)
        answer.beforeOk = [&] { kernel::SetMemoryLimit(c.limit); };
    std::vector<std::string> shown;
    harness::AnswerMono(answer, &shown);
    Run({harness::ChooseOpen, harness::ChooseMono, [&](DibWindow& w) {
             kernel::SetMemoryLimit(0);
             EXPECT_EQ(harness::BlockOf(w), c.dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(IsWindowEnabled(w.hwnd));
             EXPECT_EQ(automation::TopLevelWindows().size(), 1u);
         }});
    EXPECT_EQ(stepsRun, 3u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_NE(Boxes()[0].owner, nullptr);
    // A run that fails before its loop shows no progress dialog.
    if (c.limit != 0 && std::string(c.name) == "block_not_resized") {
        EXPECT_EQ(shown, (std::vector<std::string>{"MonoDlg", "DitheringDlg"}));
    } else {
        EXPECT_EQ(shown, std::vector<std::string>{"MonoDlg"});
    }
}

// 2 x 1000 at 24 bits: a colour bitmap of 8000 bytes at the 24-bit display.
// 1 x 1000 at 8 bits on the 8-bit display: both device bitmaps take 1000
// bytes, the result block 4048.
INSTANTIATE_TEST_SUITE_P(
    Failures, DitherFailure,
    ::testing::Values(
        FailureCase{"no_colour_bitmap", MakeDib(2, 1000, 24, {}, Picture), 24, 7999,
                    "Out of memory"},
        FailureCase{
            "block_not_resized",
            MakeDib(1, 1000, 8, std::vector<DWORD>(256, 0x808080), [](LONG, LONG) { return 0u; }),
            8, 2000, "Out of memory"},
        FailureCase{"top_down_rows", harness::SizedDib(3, -2, 24), 24, 0, "Out of memory"},
        FailureCase{"wider_than_32767", harness::SizedDib(40000, 2, 24), 24, 0, harness::kTooLarge},
        FailureCase{"taller_than_32767", harness::SizedDib(2, 32768, 8), 24, 0, harness::kTooLarge},
        FailureCase{"taller_top_down", harness::SizedDib(2, -40000, 24), 24, 0,
                    harness::kTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
