// Zoom by steps with Ctrl and the wheel, Ctrl+Plus (or =), Ctrl+Minus and
// Ctrl+0, through the real Qt input path: the same command as the View
// menu's items, stepping through Shrink 50%, Normal size, Zoom 200% and
// Zoom 400%, and from Fit in window from the fixed mode nearest its scale.
#include "platform/qt/testing/real_input.h"
#include "program_harness.h"
#include "view/zoom_step.h"

namespace {

using qtbackend::testing::Over;

struct StepCase {
    WORD from;
    SHORT steps;
    LONG width, height;  // the image, for Fit in window
    SHORT cw, ch;        // the client area, for Fit in window
    WORD to;
};

// A 100 x 80 image fits 300 x 300 at 3 (nearer 4 than 2: the border is
// 2 sqrt 2), 260 x 300 at 2.6 (nearer 2), 60 x 300 at 0.6 (nearer 0.5),
// 75 x 300 at 0.75 (nearer 1); 300 x 100 is limited by its height: 1.25.
constexpr StepCase kSteps[] = {
    {IDM_NORMAL, 1, 100, 80, 0, 0, IDM_ZOOM200},     {IDM_NORMAL, -1, 100, 80, 0, 0, IDM_SHRINK50},
    {IDM_ZOOM200, 1, 100, 80, 0, 0, IDM_ZOOM400},    {IDM_ZOOM200, -1, 100, 80, 0, 0, IDM_NORMAL},
    {IDM_SHRINK50, 1, 100, 80, 0, 0, IDM_NORMAL},    {IDM_ZOOM400, 1, 100, 80, 0, 0, IDM_ZOOM400},
    {IDM_SHRINK50, -1, 100, 80, 0, 0, IDM_SHRINK50}, {IDM_SHRINK50, 3, 100, 80, 0, 0, IDM_ZOOM400},
    {IDM_ZOOM400, -5, 100, 80, 0, 0, IDM_SHRINK50},  {IDM_FIT, 0, 100, 80, 300, 300, IDM_ZOOM400},
    {IDM_FIT, -1, 100, 80, 300, 300, IDM_ZOOM200},   {IDM_FIT, 1, 100, 80, 260, 300, IDM_ZOOM400},
    {IDM_FIT, -1, 100, 80, 60, 300, IDM_SHRINK50},   {IDM_FIT, 1, 100, 80, 60, 300, IDM_NORMAL},
    {IDM_FIT, 1, 100, 80, 75, 300, IDM_ZOOM200},     {IDM_FIT, 1, 100, 80, 300, 100, IDM_ZOOM200},
    {IDM_FIT, -1, 0, 0, 300, 300, IDM_SHRINK50},  // no image: from Normal size
    {IDM_FIT, 1, 100, 80, 0, 0, IDM_NORMAL},      // no room: the smallest
};

TEST(ZoomedMode, StepsThroughTheFixedModes) {
    for (const StepCase& c : kSteps) {
        EXPECT_EQ(ZoomedMode(c.from, c.steps, c.width, c.height, c.cw, c.ch), c.to)
            << c.from << " " << c.steps << " " << c.cw << "x" << c.ch;
    }
}

constexpr DWORD kColour = 0x336699;

class ZoomTest : public harness::ProgramTest {
  protected:
    std::string Picture() {
        return Write("Z.BMP", harness::MakeFile(harness::MakeDib(100, 80, 8, {kColour},
                                                                 [](LONG, LONG) { return 0u; })));
    }
};

// The displayed width and height: the last column and row of the image's
// colour before the frame.
void ExpectShownAt(DibWindow& w, SHORT width, SHORT height) {
    std::vector<std::uint32_t> row, column;
    ASSERT_TRUE(automation::ReadClientPixels(
        w.view->hwnd, RECT{static_cast<SHORT>(width - 1), 0, static_cast<SHORT>(width + 1), 1},
        row));
    ASSERT_TRUE(automation::ReadClientPixels(
        w.view->hwnd, RECT{0, static_cast<SHORT>(height - 1), 1, static_cast<SHORT>(height + 1)},
        column));
    EXPECT_EQ(row[0], kColour);
    EXPECT_EQ(row[1], 0u);  // the frame
    EXPECT_EQ(column[0], kColour);
    EXPECT_EQ(column[1], 0u);
}

// Ctrl and the wheel turned away from the user: Zoom 200%, shown at twice
// the width and height, with the View menu's check mark.
TEST_F(ZoomTest, CtrlWheelUpDoublesTheSize) {
    files = {Picture()};
    Run({harness::ChooseOpen, [](DibWindow& w) { ExpectShownAt(w, 100, 80); },
         [](DibWindow& w) {
             EXPECT_TRUE(qtbackend::testing::TurnRealWheel(w.view->hwnd, Over::Client, 0, 120,
                                                           false, true));
         },
         [](DibWindow& w) {
             EXPECT_EQ(w.viewMode, IDM_ZOOM200);
             EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_ZOOM200).checked);
             EXPECT_FALSE(automation::InspectMenuItem(w.hwnd, IDM_NORMAL).checked);
             ExpectShownAt(w, 200, 160);
         }});
    EXPECT_EQ(stepsRun, 4u);
}

// Each input from a starting mode, and the mode it leaves.
struct InputCase {
    const char* what;
    WORD from;
    WORD key;  // 0: the wheel
    bool shift;
    int dy;  // the wheel's turn, 120 a notch
    WORD to;
};

constexpr InputCase kInputs[] = {
    {"wheel up", IDM_NORMAL, 0, false, 120, IDM_ZOOM200},
    {"wheel down", IDM_NORMAL, 0, false, -120, IDM_SHRINK50},
    {"two notches up", IDM_SHRINK50, 0, false, 240, IDM_ZOOM200},
    {"wheel up at the end", IDM_ZOOM400, 0, false, 120, IDM_ZOOM400},
    {"wheel down at the end", IDM_SHRINK50, 0, false, -120, IDM_SHRINK50},
    {"half a notch", IDM_NORMAL, 0, false, 60, IDM_NORMAL},
    {"Ctrl+=", IDM_NORMAL, VK_OEM_PLUS, false, 0, IDM_ZOOM200},
    {"Ctrl+Shift+= (plus)", IDM_ZOOM200, VK_OEM_PLUS, true, 0, IDM_ZOOM400},
    {"Ctrl+keypad plus", IDM_SHRINK50, VK_ADD, false, 0, IDM_NORMAL},
    {"Ctrl+Minus", IDM_ZOOM400, VK_OEM_MINUS, false, 0, IDM_ZOOM200},
    {"Ctrl+keypad minus", IDM_NORMAL, VK_SUBTRACT, false, 0, IDM_SHRINK50},
    {"Ctrl+0", IDM_ZOOM400, '0', false, 0, IDM_NORMAL},
    {"Ctrl+0 from Fit", IDM_FIT, '0', false, 0, IDM_NORMAL},
};

TEST_F(ZoomTest, KeysAndWheelStepTheViewMode) {
    files = {Picture()};
    std::vector<harness::Step> steps = {harness::ChooseOpen};
    for (const InputCase& in : kInputs) {
        steps.push_back([in](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, in.from); });
        steps.push_back([in](DibWindow& w) {
            if (in.key != 0) {
                EXPECT_TRUE(qtbackend::testing::TypeRealKey(in.key, true, in.shift)) << in.what;
            } else {
                EXPECT_TRUE(qtbackend::testing::TurnRealWheel(w.view->hwnd, Over::Client, 0, in.dy,
                                                              false, true))
                    << in.what;
            }
        });
        steps.push_back([in](DibWindow& w) {
            EXPECT_EQ(w.viewMode, in.to) << in.what;
            EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, in.to).checked) << in.what;
        });
    }
    Run(steps);
    EXPECT_EQ(stepsRun, steps.size());
}

// From Fit in window the steps start at the fixed mode nearest the fitted
// scale; the new mode's scroll ranges are in place.
TEST_F(ZoomTest, FromFitInWindow) {
    files = {Picture()};
    Run({harness::ChooseOpen, [](DibWindow& w) { automation::ResizeWindow(w.hwnd, 800, 600); },
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_FIT); },
         [](DibWindow& w) {
             // Fitted more than 2 sqrt 2 times as large: 400 % is nearest.
             RECT client{};
             GetClientRect(w.view->hwnd, &client);
             ASSERT_GT(client.right, 283);
             ASSERT_GT(client.bottom, 226);
             EXPECT_EQ(w.view->hCount, 0);
             EXPECT_TRUE(qtbackend::testing::TypeRealKey(VK_OEM_MINUS, true));
         },
         [](DibWindow& w) {
             EXPECT_EQ(w.viewMode, IDM_ZOOM200);
             ExpectShownAt(w, 200, 160);
         }});
    EXPECT_EQ(stepsRun, 5u);
}

// The plain wheel still scrolls; Ctrl+wheel, over a bar too, zooms and
// does not scroll.
TEST_F(ZoomTest, PlainWheelScrollsCtrlWheelZooms) {
    files = {Write("BIG.BMP", harness::MakeFile(harness::MakeDib(400, 400, 8, {kColour},
                                                                 [](LONG, LONG) { return 0u; })))};
    Run({harness::ChooseOpen,
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_ZOOM400); },
         [](DibWindow& w) {
             ASSERT_GT(w.view->vCount, 4);
             EXPECT_TRUE(
                 qtbackend::testing::TurnRealWheel(w.view->hwnd, Over::Client, 0, -120, false));
         },
         [](DibWindow& w) {
             EXPECT_EQ(w.view->GetVPos(), 3);
             EXPECT_EQ(w.viewMode, IDM_ZOOM400);
             EXPECT_TRUE(qtbackend::testing::TurnRealWheel(w.view->hwnd, Over::VerticalBar, 0, -120,
                                                           false, true));
         },
         [](DibWindow& w) {
             EXPECT_EQ(w.viewMode, IDM_ZOOM200);
             EXPECT_EQ(w.view->GetVPos(), 3);
         }});
    EXPECT_EQ(stepsRun, 5u);
}

}  // namespace
