/*
 * Invalidates, scrolls, resizes and fills windows, then checks the update rectangle, the erase and
 * the resulting pixels. The paint tests share a frame and a child whose first paint is drained in
 * SetUp, so a later WM_PAINT stems from what the test itself did. A test changes the child, then
 * calls NextPaint, which runs the queue with a temporary handler and reports what BeginPaint gave;
 * Pixel reads the client back afterwards. The parameterised tests at the end repeat a fill and
 * read-back under several display depths.
 */
#include "platform/gdi/display.h"
#include "recorder.h"

#include <cstdint>
#include <vector>

using namespace testing_user;

namespace {

class PaintTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        frame_ = Frame();
        // The outer size includes the one-pixel border, so once the two empty ranges below hide
        // the bars, 102 x 82 leaves a client of 100 x 80. The rectangles expected in the tests
        // depend on it.
        child_ = Child(frame_, 102, 82);
        SetScrollRange(child_, SB_HORZ, 0, 0, FALSE);
        SetScrollRange(child_, SB_VERT, 0, 0, FALSE);  // client 100 x 80
        ShowWindow(frame_, SW_SHOWNORMAL);
        Drain();
        Log().clear();
    }

    // The rcPaint and erase flag of the next paint of the child, through
    // BeginPaint in the window procedure.
    struct Paint {
        RECT rc;
        bool erased;
        int count;
    };
    Paint NextPaint() {
        Paint p{{0, 0, 0, 0}, false, 0};
        // The erase message is only noted and then returns false, so the default handling still
        // fills the background. WM_PAINT returns true, because BeginPaint and EndPaint have
        // already dealt with it here.
        Handler() = [this, &p](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (h == child_ && m == WM_ERASEBKGND)
                p.erased = true;
            if (h != child_ || m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            p.rc = ps.rcPaint;
            ++p.count;
            EndPaint(h, &ps);
            return true;
        };
        Drain();
        // The handler holds a reference to the local p, so it has to go before this function
        // returns.
        Handler() = nullptr;
        return p;
    }

    std::uint32_t Pixel(SHORT x, SHORT y) {
        std::vector<std::uint32_t> px;
        RECT r{x, y, static_cast<SHORT>(x + 1), static_cast<SHORT>(y + 1)};
        EXPECT_TRUE(automation::ReadClientPixels(child_, r, px));
        // A failed read leaves the vector empty; the fallback value keeps px[0] from being touched
        // and lets the caller's comparison fail normally.
        return px.empty() ? 0xDEADu : px[0];
    }

    HWND frame_ = nullptr;
    HWND child_ = nullptr;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PaintTest, InvalidRectanglesMergeIntoTheUpdateRectangle) {
    RECT a{10, 10, 20, 20};
    RECT b{15, 15, 30, 25};
    InvalidateRect(child_, &a, FALSE);
    InvalidateRect(child_, &b, FALSE);
    Paint p = NextPaint();
    EXPECT_EQ(p.count, 1);
    // The result is the bounding box of both: left and top from a (10, 10), right and bottom from
    // b (30, 25), delivered in a single paint.
    EXPECT_TRUE(Same(p.rc, RECT{10, 10, 30, 25}));
    EXPECT_FALSE(p.erased);

    RECT outside{90, 70, 200, 200};
    InvalidateRect(child_, &outside, TRUE);
    p = NextPaint();
    // The part beyond the client is cut off, so 200 x 200 becomes 100 x 80.
    EXPECT_TRUE(Same(p.rc, RECT{90, 70, 100, 80}));
    EXPECT_TRUE(p.erased);

    InvalidateRect(child_, nullptr, TRUE);
    ValidateRect(child_, nullptr);
    EXPECT_EQ(NextPaint().count, 0);
}

TEST_F(PaintTest, ChildrenAreClippedOutOfTheParentsPaint) {
    RECT client{};
    GetClientRect(frame_, &client);
    RECT painted{1, 1, 1, 1};
    int paints = 0;
    auto paintFrame = [&] {
        Handler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
            if (h != frame_ || m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            painted = ps.rcPaint;
            ++paints;
            EndPaint(h, &ps);
            return true;
        };
        InvalidateRect(frame_, nullptr, TRUE);
        Drain();
        // The handler refers to locals of this test, so it is removed after each round.
        Handler() = nullptr;
    };
    // A child over the left part leaves the rest of the client to paint.
    MoveWindow(child_, 0, 0, client.right / 2, client.bottom, TRUE);
    paintFrame();
    EXPECT_EQ(paints, 1);
    // The frame has WS_CLIPCHILDREN, so the child's half drops out of the update region even
    // though the whole client was invalidated.
    EXPECT_TRUE(
        Same(painted, RECT{static_cast<SHORT>(client.right / 2), 0, client.right, client.bottom}));
    // A child over the whole client leaves nothing.
    MoveWindow(child_, -1, -1, static_cast<SHORT>(client.right + 2),
               static_cast<SHORT>(client.bottom + 2), TRUE);
    paintFrame();
    // The paint message still arrives; only its rectangle is empty. The child's extra pixel on
    // each side puts its border outside the frame's client.
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(IsRectEmpty(&painted));
}

TEST_F(PaintTest, EraseUsesTheClassBrushOnlyInsideTheUpdateRegion) {
    HDC dc = GetDC(child_);
    ASSERT_NE(dc, nullptr);
    RECT all{0, 0, 100, 80};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Drawing through GetDC needs no invalid area and leaves none, so the black stays until
    // something is invalidated.
    FillRect(dc, &all, black);
    ReleaseDC(child_, dc);
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
    RECT part{0, 0, 10, 10};
    InvalidateRect(child_, &part, TRUE);
    NextPaint();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // A COLORREF keeps red in its low byte, while the pixels read back have red in bits 16 to 23,
    // so the channels are reassembled.
    const std::uint32_t rgb = (static_cast<std::uint32_t>(GetRValue(window)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(window)) << 8) |
                              GetBValue(window);
    EXPECT_EQ(Pixel(5, 5), rgb);
    // Right and bottom edges are exclusive: (10, 10) is the first pixel outside the 10 x 10 part
    // and keeps its black.
    EXPECT_EQ(Pixel(10, 10), 0x000000u);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HDC dc = GetDC(child_);
    RECT mark{0, 0, 16, 16};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &mark, black);
    ReleaseDC(child_, dc);
    ScrollWindow(child_, 16, 0, nullptr, nullptr);
    // The mark moved from columns 0..16 to 16..32, so column 20 is now inside it.
    EXPECT_EQ(Pixel(20, 5), 0x000000u);
    Paint p = NextPaint();
    EXPECT_TRUE(Same(p.rc, RECT{0, 0, 16, 80}));
    EXPECT_TRUE(p.erased);

    // A pending invalid rectangle moves with the pixels.
    RECT pending{50, 40, 60, 50};
    InvalidateRect(child_, &pending, FALSE);
    ScrollWindow(child_, 0, -32, nullptr, nullptr);
    p = NextPaint();
    // Moving up by 32 takes the pending top from 40 to 8, which becomes the top of the merged
    // rectangle.
    EXPECT_TRUE(Same(p.rc, RECT{0, 8, 100, 80}));  // the moved rectangle and the strip 48..80
}

TEST_F(PaintTest, SizeChangeInvalidatesTheWholeClientForRedrawClasses) {
    // Shrinking uncovers nothing, so the full 80 x 60 repaint comes from the class's CS_HREDRAW
    // and CS_VREDRAW styles.
    MoveWindow(child_, 0, 0, 82, 62, TRUE);
    Paint p = NextPaint();
    EXPECT_TRUE(Same(p.rc, RECT{0, 0, 80, 60}));
    EXPECT_TRUE(p.erased);
}

class DisplayFormatTest : public UserTest, public ::testing::WithParamInterface<int> {
  protected:
    void TearDown() override {
        automation::Reset();
        // The depth outlives a single test, so it is put back to 24 for whatever runs next.
        gdi::SetDisplayBitsPerPixel(24);
        UserTest::TearDown();
    }
};

// Backing stores take the display format; what a window shows is the colour
// the format holds.
TEST_P(DisplayFormatTest, ClientPixelsReadBackInTheDisplayFormat) {
    // The depth is set before the frame exists, so the window is created under the format being
    // tested.
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(GetParam()));
    HWND frame = Frame();
    ASSERT_NE(frame, nullptr);
    HDC dc = GetDC(frame);
    ASSERT_NE(dc, nullptr);
    const COLORREF colour = RGB(200, 30, 90);
    // Filling with a colour the format can hold makes an exact comparison possible even at 1 or 4
    // bits.
    const COLORREF nearest = GetNearestColor(dc, colour);
    HBRUSH brush = CreateSolidBrush(nearest);
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(frame, dc);
    std::vector<std::uint32_t> px;
    ASSERT_TRUE(automation::ReadClientPixels(frame, RECT{2, 2, 4, 3}, px));
    ASSERT_EQ(px.size(), 2u);
    const std::uint32_t want = (static_cast<std::uint32_t>(GetRValue(nearest)) << 16) |
                               (static_cast<std::uint32_t>(GetGValue(nearest)) << 8) |
                               GetBValue(nearest);
    EXPECT_EQ(px[0], want);
    EXPECT_EQ(px[1], want);
}

INSTANTIATE_TEST_SUITE_P(Bits, DisplayFormatTest, ::testing::Values(1, 4, 8, 16, 24, 32),
                         [](const auto& info) { return "bits_" + std::to_string(info.param); });

}  // namespace
