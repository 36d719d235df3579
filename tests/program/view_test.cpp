// What the image view shows at each magnification, its scroll ranges from
// the real scroll-bar metric, and scrolling by line, page, thumb, top and
// bottom.
#include "ops_harness.h"

#include "platform/qt/testing/widget_probe.h"

#include "view/view_geometry.h"

namespace {

using harness::Bytes;

// Each 2 x 2 block of the picture has its own colour, so that every mode,
// 50 % included, has one right answer for each displayed pixel.
DWORD BlockColor(LONG x, LONG y) {
    return static_cast<DWORD>(((x / 2) * 37 % 256) << 16 | ((y / 2) * 53 % 256) << 8 |
                              ((x / 2 + y / 2) * 11 % 256));
}

constexpr LONG kW = 40;
constexpr LONG kH = 30;

std::uint32_t At(const std::vector<std::uint32_t>& px, SHORT width, SHORT x, SHORT y) {
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)];
}

struct ModeCase {
    WORD mode;
    int numerator;  // displayed pixels per image pixel, as numerator / denominator
    int denominator;
};

class ViewPaint : public harness::ProgramTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ViewPaint, PixelsFrameAndBackground) {
    const ModeCase& c = GetParam();
    files = {Write("P.BMP", harness::MakeFile(harness::MakeDib(kW, kH, 24, {}, BlockColor)))};
    Run({[](DibWindow& w) { automation::ResizeWindow(w.hwnd, 600, 500); }, harness::ChooseOpen,
         [&](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, c.mode); },
         [&](DibWindow& w) {
             RECT client{};
             GetClientRect(w.view->hwnd, &client);
             RECT disp = DisplayRect(c.mode, kW, kH, client.right, client.bottom);
             SHORT dw = disp.right;
             SHORT dh = disp.bottom;
             if (c.mode == IDM_FIT) {
                 // Fitted to the full client width or height, the other
                 // extent rounded down; only the frame below or beside it shows.
                 ASSERT_TRUE(dw == client.right || dh == client.bottom);
                 std::vector<std::uint32_t> px;
                 SHORT cw = client.right;
                 ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, client, px));
                 if (dh < client.bottom) {
                     EXPECT_EQ(At(px, cw, 10, dh), 0u);
                     EXPECT_NE(At(px, cw, 10, static_cast<SHORT>(dh - 1)), 0u);
                 } else {
                     EXPECT_EQ(At(px, cw, dw, 10), 0u);
                     EXPECT_NE(At(px, cw, static_cast<SHORT>(dw - 1), 10), 0u);
                 }
                 EXPECT_EQ(At(px, cw, 0, 0), BlockColor(0, 0));
                 return;
             }
             ASSERT_LT(dw + 2, client.right);
             ASSERT_LT(dh + 2, client.bottom);
             EXPECT_EQ(dw, kW * c.numerator / c.denominator);
             EXPECT_EQ(dh, kH * c.numerator / c.denominator);
             std::vector<std::uint32_t> px;
             SHORT rw = static_cast<SHORT>(dw + 4);
             SHORT rh = static_cast<SHORT>(dh + 4);
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, rw, rh}, px));
             {
                 for (SHORT y = 0; y < dh; ++y) {
                     for (SHORT x = 0; x < dw; ++x) {
                         LONG ix = x * c.denominator / c.numerator;
                         LONG iy = y * c.denominator / c.numerator;
                         ASSERT_EQ(At(px, rw, x, y), BlockColor(ix, iy))
                             << "mode " << c.mode << " at " << x << ", " << y;
                     }
                 }
             }
             // The frame: the column just right of the image and the row just below.
             for (SHORT y = 0; y <= dh; ++y)
                 EXPECT_EQ(At(px, rw, dw, y), 0u) << y;
             for (SHORT x = 0; x <= dw; ++x)
                 EXPECT_EQ(At(px, rw, x, dh), 0u) << x;
             // Beyond it, the window background.
             std::uint32_t bg = GetSysColor(COLOR_WINDOW);
             std::uint32_t bgRgb = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
             EXPECT_EQ(At(px, rw, static_cast<SHORT>(dw + 1), 0), bgRgb);
             EXPECT_EQ(At(px, rw, 0, static_cast<SHORT>(dh + 1)), bgRgb);
             EXPECT_EQ(At(px, rw, static_cast<SHORT>(dw + 2), static_cast<SHORT>(dh + 2)), bgRgb);
             EXPECT_EQ(w.view->hCount, 0);
             EXPECT_EQ(w.view->vCount, 0);
         }});
    EXPECT_EQ(stepsRun, 4u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewPaint,
                         ::testing::Values(ModeCase{IDM_NORMAL, 1, 1}, ModeCase{IDM_ZOOM200, 2, 1},
                                           ModeCase{IDM_ZOOM400, 4, 1},
                                           ModeCase{IDM_SHRINK50, 1, 2}, ModeCase{IDM_FIT, 0, 1}),
                         [](const auto& info) { return std::to_string(info.param.mode); });

// The count that the view computes for a displayed extent and the client
// extent left when both bars show.
WORD ExpectedCount(SHORT disp, SHORT both) {
    return disp > both ? static_cast<WORD>((disp - both + 15) / 16) : 0;
}

class ViewScroll : public harness::ProgramTest {
  protected:
    std::string Big() {
        return Write("BIG.BMP", harness::MakeFile(harness::MakeDib(640, 480, 24, {}, BlockColor)));
    }
};

TEST_F(ViewScroll, RangesInEveryMode) {
    files = {Big()};
    std::vector<harness::Step> steps = {
        [](DibWindow& w) { automation::ResizeWindow(w.hwnd, 420, 340); }, harness::ChooseOpen};
    for (WORD mode : {IDM_NORMAL, IDM_ZOOM200, IDM_SHRINK50, IDM_ZOOM400, IDM_FIT}) {
        steps.push_back([=](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, mode); });
        steps.push_back([=](DibWindow& w) {
            RECT main{};
            GetClientRect(w.hwnd, &main);
            SHORT cw = static_cast<SHORT>(main.right - GetSystemMetrics(SM_CXVSCROLL));
            SHORT ch = static_cast<SHORT>(main.bottom - GetSystemMetrics(SM_CYHSCROLL));
            RECT disp = DisplayRect(mode, 640, 480, 0, 0);
            WORD h = mode == IDM_FIT ? 0 : ExpectedCount(disp.right, cw);
            WORD v = mode == IDM_FIT ? 0 : ExpectedCount(disp.bottom, ch);
            EXPECT_EQ(w.view->hCount, h) << "mode " << mode;
            EXPECT_EQ(w.view->vCount, v) << "mode " << mode;
            EXPECT_EQ(w.view->hStep, mode == IDM_FIT ? 0 : 16);
            // The bars agree with the counts.
            SHORT lo = 0;
            SHORT hi = 0;
            GetScrollRange(w.view->hwnd, SB_HORZ, &lo, &hi);
            EXPECT_EQ(hi, h > 0 ? h - 1 : 0);
            GetScrollRange(w.view->hwnd, SB_VERT, &lo, &hi);
            EXPECT_EQ(hi, v > 0 ? v - 1 : 0);
            if (mode == IDM_SHRINK50) {
                EXPECT_EQ(h, 0);  // 320 x 240 fits
            }
        });
    }
    Run(steps);
    EXPECT_EQ(stepsRun, steps.size());
}

TEST_F(ViewScroll, LinePageThumbTopBottom) {
    files = {Big()};
    WORD count = 0;
    WORD page = 0;
    std::vector<harness::Step> steps = {
        [](DibWindow& w) { automation::ResizeWindow(w.hwnd, 420, 340); },
        // At 200 % a paint rectangle with an odd edge stretches a truncated
        // source onto it, so the client extents (both bars shown) are made
        // even: every repaint then lines up with whole image pixels.
        [](DibWindow& w) {
            RECT c{};
            GetClientRect(w.hwnd, &c);
            SHORT bar = GetSystemMetrics(SM_CXVSCROLL);
            SHORT width = static_cast<SHORT>(c.right + ((c.right - bar) & 1));
            SHORT height =
                static_cast<SHORT>(340 + ((c.bottom - GetSystemMetrics(SM_CYHSCROLL)) & 1));
            automation::ResizeWindow(w.hwnd, width, height);
        },
        harness::ChooseOpen,
        [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_ZOOM200); },
        [&](DibWindow& w) {
            count = w.view->hCount;
            RECT client{};
            GetClientRect(w.view->hwnd, &client);
            page = static_cast<WORD>(client.right / 16 - 1);
            ASSERT_GT(count, page + 2);
        }};
    struct Action {
        WPARAM code;
        SHORT pos;
        std::function<WORD(WORD)> expect;  // from the position before
    };
    std::vector<Action> actions = {
        {SB_LINEUP, 0, [](WORD p) { return p; }},  // at 0: nothing
        {SB_LINEDOWN, 0, [](WORD p) { return static_cast<WORD>(p + 1); }},
        {SB_PAGEDOWN, 0, [&](WORD p) { return static_cast<WORD>(p + page); }},
        {SB_THUMBTRACK, 9, [](WORD p) { return p; }},
        {SB_THUMBPOSITION, 9, [](WORD) { return WORD{9}; }},
        {SB_PAGEUP, 0, [&](WORD p) { return static_cast<WORD>(p >= page ? p - page : 0); }},
        {SB_BOTTOM, 0, [&](WORD) { return static_cast<WORD>(count - 1); }},
        {SB_LINEDOWN, 0, [](WORD p) { return p; }},  // at the end: nothing
        {SB_PAGEDOWN, 0, [](WORD p) { return p; }},
        {SB_TOP, 0, [](WORD) { return WORD{0}; }},
    };
    auto before = std::make_shared<WORD>(0);
    for (const Action& a : actions) {
        steps.push_back([=](DibWindow& w) {
            *before = w.view->hPos;
            automation::ScrollBarAction(w.view->hwnd, SB_HORZ, a.code, a.pos);
        });
        steps.push_back([=](DibWindow& w) {
            WORD expected = a.expect(*before);
            EXPECT_EQ(w.view->hPos, expected) << "code " << a.code;
            EXPECT_EQ(GetScrollPos(w.view->hwnd, SB_HORZ), static_cast<SHORT>(expected));
            // The client shows the display from the scrolled offset on.
            std::vector<std::uint32_t> px;
            ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 40, 4}, px));
            for (SHORT x = 0; x < 40; ++x) {
                ASSERT_EQ(At(px, 40, x, 0), BlockColor((expected * 16 + x) / 2, 0))
                    << "code " << a.code << " column " << x;
            }
        });
    }
    // The vertical axis moves the same way.
    steps.push_back(
        [](DibWindow& w) { automation::ScrollBarAction(w.view->hwnd, SB_VERT, SB_LINEDOWN); });
    steps.push_back([](DibWindow& w) {
        EXPECT_EQ(w.view->vPos, 1);
        std::vector<std::uint32_t> px;
        ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 4, 4}, px));
        EXPECT_EQ(At(px, 4, 0, 0), BlockColor(0, 8));
        automation::ChooseMenuCommand(w.hwnd, IDM_SHRINK50);
    });
    // A mode that needs no scrolling brings both positions back to 0.
    steps.push_back([](DibWindow& w) {
        EXPECT_EQ(w.view->hPos, 0);
        EXPECT_EQ(w.view->vPos, 0);
        EXPECT_EQ(w.view->hCount, 0);
    });
    Run(steps);
    EXPECT_EQ(stepsRun, steps.size());
}

// A move of 65533 positions of 65535 pixels each is 3 pixels in 16 bits.
TEST_F(ViewScroll, MoveInPixelsWrapsInSixteenBits) {
    Run({[](DibWindow& w) { automation::ResizeWindow(w.hwnd, 420, 340); },
         [](DibWindow& w) {
             w.view->SetHRange(65535, 65535);
             w.view->SetHPos(65534);
             HDC dc = GetDC(w.view->hwnd);
             for (SHORT y = 0; y < 4; ++y)
                 SetPixel(dc, 10, y, RGB(255, 0, 0));
             ReleaseDC(w.view->hwnd, dc);
             w.view->SetHPos(1);
             EXPECT_EQ(w.view->hPos, 1);
             std::vector<std::uint32_t> px;
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 16, 1}, px));
             EXPECT_EQ(px[13], 0xFF0000u);
             EXPECT_NE(px[10], 0xFF0000u);
         }});
    EXPECT_EQ(stepsRun, 2u);
}

}  // namespace

namespace {

std::string Description(HWND view) {
    qtbackend::testing::AccessibleInfo info;
    EXPECT_TRUE(qtbackend::testing::DescribeAccessible(view, &info));
    return info.description;
}

class ViewDescription : public harness::OpsTest {};

// What a screen reader hears of the view follows the document: no image,
// then the image's size, depth and the view mode after each command that
// changes one of them, through the notice and through an invalidation alone
// (the monochrome conversion changes the depth).
TEST_F(ViewDescription, FollowsTheDocument) {
    files = {Write("P.BMP", harness::MakeFile(harness::MakeDib(kW, kH, 8, {0x000000, 0xFFFFFF},
                                                                [](LONG x, LONG) { return x & 1; })))};
    std::vector<std::string> heard;
    auto hear = [&](DibWindow& w) { heard.push_back(Description(w.view->hwnd)); };
    auto command = [](WORD id) {
        return [id](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, id); };
    };
    Run({hear, harness::ChooseOpen, hear, command(IDM_ZOOM200), hear, command(IDM_FIT), hear,
         harness::CommandWithDialog(IDM_MONO, "MonoDlg",
                                    [](HWND d, DibWindow&) { automation::ClickButton(d, IDOK); }),
         hear});
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "No image", "40 x 30 pixels, 8 bits, Normal size",
                         "40 x 30 pixels, 8 bits, Zoom 200%", "40 x 30 pixels, 8 bits, Fit in window",
                         "40 x 30 pixels, 1 bit, Fit in window"}));
}

}  // namespace
