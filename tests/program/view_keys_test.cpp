// The view scrolled from the keyboard and the mouse wheel, through the real
// Qt input path: each key or wheel turn moves the view's positions as the
// scroll-bar code it stands for.
#include "platform/qt/testing/real_input.h"
#include "program_harness.h"

namespace {

using qtbackend::testing::Over;

// Where a position goes: relative to where it was, or to an end.
enum class To { Same, Up1, Down1, Up3, Down3, Down6, PageUp, PageDown, First, Last };

// Nothing is clamped here, so the result holds only while the move stays inside 0 to count - 1.
// The test therefore starts each input from the middle of the range.
WORD Expected(To to, WORD pos, WORD count, WORD page) {
    switch (to) {
        case To::Same:
            return pos;
        case To::Up1:
            return static_cast<WORD>(pos - 1);
        case To::Down1:
            return static_cast<WORD>(pos + 1);
        case To::Up3:
            return static_cast<WORD>(pos - 3);
        case To::Down3:
            return static_cast<WORD>(pos + 3);
        case To::Down6:
            return static_cast<WORD>(pos + 6);
        case To::PageUp:
            return static_cast<WORD>(pos - page);
        case To::PageDown:
            return static_cast<WORD>(pos + page);
        case To::First:
            return 0;
        case To::Last:
            return static_cast<WORD>(count - 1);
    }
    // No enumerator gets here; it gives the function a value on every path.
    return pos;
}

// The positions per page of a client extent, as the scroll window counts them.
WORD PageOf(SHORT extent) {
    // A position is 16 pixels. A page is one position less than fits, so one stays in sight after
    // paging: 400 pixels give 25 and a page of 24. An extent with room for just one keeps a page
    // of 1, since 0 would not move.
    const WORD whole = static_cast<WORD>(extent / 16);
    return whole > 1 ? static_cast<WORD>(whole - 1) : whole;
}

// A nonzero key makes the row a key press that uses only ctrl; otherwise over, dx, dy and shift
// describe the wheel turn, sent turns times.
struct Input {
    const char* what;
    WORD key;  // 0: a wheel turn
    bool ctrl;
    Over over;
    int dx, dy;  // 120 a notch
    bool shift;
    int turns;
    To h, v;
};

// One notch is worth three positions, so -240 gives Down6 and two turns of -60 add up to one
// Down3. Negative deltas move down or right. Over the horizontal bar a plain vertical turn moves
// the view sideways.
constexpr Input kInputs[] = {
    {"Down", VK_DOWN, false, Over::Client, 0, 0, false, 1, To::Same, To::Down1},
    {"Up", VK_UP, false, Over::Client, 0, 0, false, 1, To::Same, To::Up1},
    {"Right", VK_RIGHT, false, Over::Client, 0, 0, false, 1, To::Down1, To::Same},
    {"Left", VK_LEFT, false, Over::Client, 0, 0, false, 1, To::Up1, To::Same},
    {"PgDn", VK_NEXT, false, Over::Client, 0, 0, false, 1, To::Same, To::PageDown},
    {"PgUp", VK_PRIOR, false, Over::Client, 0, 0, false, 1, To::Same, To::PageUp},
    {"Home", VK_HOME, false, Over::Client, 0, 0, false, 1, To::Same, To::First},
    {"End", VK_END, false, Over::Client, 0, 0, false, 1, To::Same, To::Last},
    {"Ctrl+Home", VK_HOME, true, Over::Client, 0, 0, false, 1, To::First, To::Same},
    {"Ctrl+End", VK_END, true, Over::Client, 0, 0, false, 1, To::Last, To::Same},
    {"wheel towards the user", 0, false, Over::Client, 0, -120, false, 1, To::Same, To::Down3},
    {"wheel away", 0, false, Over::Client, 0, 120, false, 1, To::Same, To::Up3},
    {"two half notches", 0, false, Over::Client, 0, -60, false, 2, To::Same, To::Down3},
    {"Shift+wheel", 0, false, Over::Client, 0, -120, true, 1, To::Down3, To::Same},
    {"horizontal wheel", 0, false, Over::Client, -120, 0, false, 1, To::Down3, To::Same},
    {"wheel over the vertical bar", 0, false, Over::VerticalBar, 0, -240, false, 1, To::Same,
     To::Down6},
    {"wheel over the horizontal bar", 0, false, Over::HorizontalBar, 0, -120, false, 1, To::Down3,
     To::Same},
};

class ViewKeysTest : public harness::ProgramTest {};

TEST_F(ViewKeysTest, KeysAndWheelMoveTheViewAsTheBarsDo) {
    // 400 x 400 at 400%: both bars with many positions.
    files = {Write("BIG.BMP", harness::MakeFile(harness::MakeDib(
                                  400, 400, 4, {0, 0xFFFFFF},
                                  [](LONG x, LONG y) { return DWORD((x ^ y) & 1); })))};
    WORD h0 = 0;
    WORD v0 = 0;
    std::vector<harness::Step> steps = {
        harness::ChooseOpen,
        [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_ZOOM400); },
        [](DibWindow& w) {
            // More than 20 positions put the middle at 10 or above, which leaves room for the
            // steps of up to 6 either way.
            ASSERT_GT(w.view->hCount, 20);
            ASSERT_GT(w.view->vCount, 20);
            // TypeRealKey is given no window, so the keys reach the view only if it has the focus.
            EXPECT_EQ(GetFocus(), w.view->hwnd);
        },
    };
    for (const Input& in : kInputs) {
        // Each input takes two steps, this one to send it and the next to check it. The row is
        // copied into both, while h0 and v0 are shared by reference, so a pair must run in order
        // before the next pair overwrites them.
        steps.push_back([&, in](DibWindow& w) {
            h0 = static_cast<WORD>(w.view->hCount / 2);
            v0 = static_cast<WORD>(w.view->vCount / 2);
            w.view->SetHPos(h0);
            w.view->SetVPos(v0);
            for (int i = 0; i < in.turns; ++i) {
                if (in.key != 0) {
                    EXPECT_TRUE(qtbackend::testing::TypeRealKey(in.key, in.ctrl)) << in.what;
                } else {
                    EXPECT_TRUE(qtbackend::testing::TurnRealWheel(w.view->hwnd, in.over, in.dx,
                                                                  in.dy, in.shift))
                        << in.what;
                }
            }
        });
        steps.push_back([&, in](DibWindow& w) {
            RECT client{};
            GetClientRect(w.view->hwnd, &client);
            // Both axes are compared for each input, so a move on the wrong axis fails too.
            EXPECT_EQ(w.view->GetHPos(), Expected(in.h, h0, w.view->hCount, PageOf(client.right)))
                << in.what;
            EXPECT_EQ(w.view->GetVPos(), Expected(in.v, v0, w.view->vCount, PageOf(client.bottom)))
                << in.what;
        });
    }
    Run(steps);
    // A run that ended early would skip the later checks silently; all 3 + 2 * 17 = 37 steps must
    // have run.
    EXPECT_EQ(stepsRun, steps.size());
}

}  // namespace
