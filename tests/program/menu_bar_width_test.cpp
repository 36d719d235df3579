// At its narrowest the main window still shows every menu title: none goes
// behind the menu bar's extension button, where its mnemonic opens nothing
// in sight and a screen reader finds it hidden.
#include "platform/qt/testing/widget_probe.h"
#include "program_harness.h"

namespace {

class MenuBarWidthTest : public harness::ProgramTest {};

TEST_F(MenuBarWidthTest, EveryTitleShowsAtTheMinimumWidth) {
    Run({[](DibWindow&) { EXPECT_EQ(qtbackend::testing::MenuTitlesOutOfSight(), 0); },
         [](DibWindow& w) { automation::ResizeWindow(w.hwnd, 20, 20); },
         [](DibWindow& w) {
             RECT r{};
             GetWindowRect(w.hwnd, &r);
             // Narrower than the menu titles need would hide some: the window
             // stops at their width, at least ten scroll-bar widths.
             EXPECT_GE(r.right - r.left, 10 * GetSystemMetrics(SM_CXVSCROLL));
             EXPECT_EQ(qtbackend::testing::MenuTitlesOutOfSight(), 0);
         }});
    EXPECT_EQ(stepsRun, 3u);
}

}  // namespace
