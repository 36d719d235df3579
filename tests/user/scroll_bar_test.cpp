/*
 * Drives a child window's scroll bars through automation and checks the scroll messages that its
 * procedure receives. Each test performs actions, drains the queue and reads the log through
 * Codes, which reduces a message to its code and position. The bars only report: the thumb stays
 * put, because nothing here answers a message with SetScrollPos.
 */
#include "recorder.h"

#include <vector>

using namespace testing_user;

namespace {

class ScrollBarTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        frame_ = Frame();
        child_ = Child(frame_, 200, 150);
        SetScrollRange(child_, SB_VERT, 0, 20, FALSE);
        SetScrollPos(child_, SB_VERT, 5, TRUE);
        SetScrollRange(child_, SB_HORZ, 0, 20, FALSE);
        ShowWindow(frame_, SW_SHOWNORMAL);
        Drain();
        // Creating and showing the windows has filled the log; it is emptied so that Codes sees
        // only a test's own actions.
        Log().clear();
    }

    std::vector<std::pair<WPARAM, WORD>> Codes(UINT message) {
        std::vector<std::pair<WPARAM, WORD>> out;
        for (const Record& r : Log()) {
            if (r.message != message || r.hwnd != child_)
                continue;
            // The position travels in the low word alone, so the high word must be zero.
            EXPECT_EQ(HIWORD(static_cast<DWORD>(r.lParam)), 0);
            out.emplace_back(r.wParam, LOWORD(static_cast<DWORD>(r.lParam)));
        }
        return out;
    }

    HWND frame_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(ScrollBarTest, EachActionOfTheRealBarSendsItsCodeThenEndScroll) {
    const WPARAM codes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM};
    for (WPARAM code : codes) {
        Log().clear();
        automation::ScrollBarAction(child_, SB_VERT, code);
        Drain();
        const auto got = Codes(WM_VSCROLL);
        // Asserted, not just expected, because the next lines index both entries.
        ASSERT_EQ(got.size(), 2u) << code;
        EXPECT_EQ(got[0].first, code);
        EXPECT_EQ(got[1].first, SB_ENDSCROLL);
        // The bar leaves its thumb to the program.
        EXPECT_EQ(GetScrollPos(child_, SB_VERT), 5);
    }
}

TEST_F(ScrollBarTest, DraggingTracksThenReportsTheReleasePosition) {
    automation::ScrollBarAction(child_, SB_HORZ, SB_THUMBTRACK, 7);
    automation::ScrollBarAction(child_, SB_HORZ, SB_THUMBTRACK, 9);
    automation::ScrollBarAction(child_, SB_HORZ, SB_THUMBPOSITION, 9);
    Drain();
    const auto got = Codes(WM_HSCROLL);
    // Both track positions arrive separately, without being merged, and the closing SB_ENDSCROLL
    // carries position 0.
    const std::vector<std::pair<WPARAM, WORD>> expected = {
        {SB_THUMBTRACK, 7}, {SB_THUMBTRACK, 9}, {SB_THUMBPOSITION, 9}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(GetScrollPos(child_, SB_HORZ), 0);
}

TEST_F(ScrollBarTest, HiddenBarStillGetsTheActionsAsTheBarSendsThem) {
    // An empty range, with minimum equal to maximum, hides the bar.
    SetScrollRange(child_, SB_VERT, 0, 0, FALSE);
    Log().clear();
    automation::ScrollBarAction(child_, SB_VERT, SB_LINEDOWN);
    Drain();
    // Without a real bar the action is still delivered as the bar would send it.
    EXPECT_EQ(Codes(WM_VSCROLL).size(), 2u);
    EXPECT_EQ(GetScrollPos(child_, SB_VERT), 0);
}

}  // namespace
