// The wheel turned with Ctrl held, through Qt's event filters: WM_MOUSEWHEEL
// for the window under the mouse, which the default handling passes to its
// parent; the window does not scroll.
#include "platform/qt/testing/real_input.h"
#include "recorder.h"

#include <vector>

using namespace testing_user;

namespace {

class MouseWheelTest : public UserTest {};

// Ctrl and the wheel: WM_MOUSEWHEEL to the child under the mouse, passed to
// its parent by the default handling, a notch a WHEEL_DELTA; no scrolling.
TEST_F(MouseWheelTest, CtrlWheelReachesTheParent) {
    HWND frame = Frame();
    HWND child = Child(frame);
    ShowWindow(frame, SW_SHOWNORMAL);
    SetScrollRange(child, SB_VERT, 0, 20, TRUE);
    Drain();
    Log().clear();
    ASSERT_TRUE(qtbackend::testing::TurnRealWheel(child, qtbackend::testing::Over::Client, 0, -240,
                                                  false, true));
    Drain();
    std::vector<Record> wheels;
    for (const Record& r : Log()) {
        if (r.message == WM_MOUSEWHEEL)
            wheels.push_back(r);
    }
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].hwnd, child);
    EXPECT_EQ(wheels[1].hwnd, frame);
    EXPECT_EQ(static_cast<SHORT>(wheels[1].wParam), -2 * WHEEL_DELTA);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(wheels[1].lParam)), MK_CONTROL);
    EXPECT_EQ(Count(WM_VSCROLL), 0);
}

}  // namespace
