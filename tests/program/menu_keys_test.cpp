// Menu state, view-mode check marks, accelerators, the minimum window size
// and the view's placement over the client area.
#include "program_harness.h"

namespace {

using harness::Bytes;

// ItemsFollowTheImage expects these grayed exactly while no image is loaded. Paste is in neither
// list, because its state hangs on the clipboard rather than on the image.
constexpr WORD kImageCommands[] = {IDM_SAVE, IDM_SAVEAS,  IDM_COPY,   IDM_COPYDIB,
                                   IDM_SIZE, IDM_PALETTE, IDM_INVERT, IDM_MONO};
// Enabled with or without an image. The view modes belong here, so ViewModeCarriesTheOnlyCheckMark
// can choose them without opening a file.
constexpr WORD kAlwaysEnabled[] = {IDM_OPEN,     IDM_EXIT, IDM_NORMAL, IDM_ZOOM200, IDM_ZOOM400,
                                   IDM_SHRINK50, IDM_FIT,  IDM_HELP,   IDM_ABOUT};

class MenuTest : public harness::ProgramTest {
  protected:
    // Writes a one-colour image and returns its path, which a test must put in `files` before its
    // ChooseOpen step. At 24 bits the image has no colour table, yet Palette and Invert are still
    // expected enabled: their menu state follows only the presence of an image.
    std::string ImageFile() {
        return Write("M.BMP", harness::MakeFile(harness::MakeDib(
                                  8, 8, 24, {}, [](LONG, LONG) { return 0x336699u; })));
    }
};

TEST_F(MenuTest, ItemsFollowTheImage) {
    files = {ImageFile()};
    auto expectState = [](DibWindow& w, bool image) {
        for (WORD id : kImageCommands) {
            automation::MenuItemState s = automation::InspectMenuItem(w.hwnd, id);
            // Checked apart from `grayed`, so that an id absent from the menu is reported as such.
            EXPECT_TRUE(s.found) << id;
            EXPECT_EQ(s.grayed, !image) << id;
        }
        for (WORD id : kAlwaysEnabled) {
            automation::MenuItemState s = automation::InspectMenuItem(w.hwnd, id);
            EXPECT_TRUE(s.found) << id;
            EXPECT_FALSE(s.grayed) << id;
        }
        // The clipboard is empty: Paste is grayed with or without an image.
        EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed);
    };
    Run({[&](DibWindow& w) { expectState(w, false); }, harness::ChooseOpen,
         [&](DibWindow& w) { expectState(w, true); }});
    // The expectations sit inside the steps, so a run that ended early would skip them without
    // failing; the count catches that.
    EXPECT_EQ(stepsRun, 3u);
}

TEST_F(MenuTest, ViewModeCarriesTheOnlyCheckMark) {
    std::vector<harness::Step> steps;
    auto expectChecked = [](DibWindow& w, WORD mode) {
        EXPECT_EQ(w.viewMode, mode);
        // Relies on the view-mode ids being consecutive from IDM_NORMAL to IDM_FIT. For
        // IDM_ZOOM200 that one id must be checked and each other id in the range unchecked.
        for (WORD id = IDM_NORMAL; id <= IDM_FIT; ++id) {
            EXPECT_EQ(automation::InspectMenuItem(w.hwnd, id).checked, id == mode) << id;
        }
    };
    steps.push_back([=](DibWindow& w) { expectChecked(w, IDM_NORMAL); });
    // With no image, and the current mode chosen again at the end.
    for (WORD mode : {IDM_ZOOM400, IDM_FIT, IDM_SHRINK50, IDM_ZOOM200, IDM_NORMAL, IDM_NORMAL}) {
        // `mode` is captured by value because the steps run only in Run, after the loop has ended.
        steps.push_back([=](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, mode); });
        steps.push_back([=](DibWindow& w) { expectChecked(w, mode); });
    }
    Run(steps);
    // One opening check plus two steps for each of the six modes makes 13.
    EXPECT_EQ(stepsRun, steps.size());
}

TEST_F(MenuTest, HelpFromF1AndFromTheMenu) {
    files = {ImageFile()};
    Run({[](DibWindow&) { automation::SendKey(VK_F1); },
         [](DibWindow&) { EXPECT_EQ(automation::HelpLog().size(), 1u); }, harness::ChooseOpen,
         [](DibWindow&) { automation::SendKey(VK_F1); },
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_HELP); },
         [](DibWindow&) { EXPECT_EQ(automation::HelpLog().size(), 3u); }});
    // Two F1 presses, without and with an image, and one menu choice. This is an ASSERT because
    // the log is indexed below.
    ASSERT_EQ(automation::HelpLog().size(), 3u);
    for (const automation::HelpCall& call : automation::HelpLog()) {
        EXPECT_EQ(call.requested, "Pixmend.HLP");
    }
    // The build tree's copy of the guide is found.
    EXPECT_FALSE(automation::HelpLog()[0].shownPath.empty());
    EXPECT_NE(automation::HelpLog()[0].shownText.find("Zoom 400%"), std::string::npos);
}

TEST_F(MenuTest, GrayedAcceleratorsSendNoCommand) {
    // With no image Ctrl+C and Ctrl+D are grayed and Ctrl+V has nothing to
    // paste: each key must leave the program as it was.
    Run({[](DibWindow&) { automation::SendKey('C', true); },
         [](DibWindow&) { automation::SendKey('D', true); },
         [](DibWindow&) { automation::SendKey('V', true); },
         [](DibWindow& w) {
             // A paste that went through would show here as an image, and a refused command as a
             // message box.
             EXPECT_EQ(w.hasImage, 0);
             EXPECT_TRUE(Boxes().empty());
         }});
    EXPECT_EQ(stepsRun, 4u);
}

TEST_F(MenuTest, AboutBox) {
    Run({[](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_ABOUT); }});
    // Stops the test before the indexing below if no box was recorded.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "     Pixmend 1.1\nA simple program to modify\nsome parameters of bitmaps\n"
              "     The Pixmend developers, 2026\nDistributed under the MIT License.");
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONINFORMATION);
}

// The smallest size holds from the start, for the first resize too.
TEST_F(MenuTest, MinimumSize) {
    auto expectAtLeastMinimum = [](DibWindow& w) {
        RECT r{};
        GetWindowRect(w.hwnd, &r);
        // The limits scale with the scroll bars: were these 16 pixels thick, the window could not
        // go below 160 by 128, well above the 20 by 20 asked for.
        EXPECT_GE(r.right - r.left, 10 * GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_GE(r.bottom - r.top, 8 * GetSystemMetrics(SM_CYHSCROLL));
    };
    // Measured twice: right after the resize within the same step, and again in the next step.
    Run({[&](DibWindow& w) {
             automation::ResizeWindow(w.hwnd, 20, 20);
             expectAtLeastMinimum(w);
         },
         expectAtLeastMinimum});
    EXPECT_EQ(stepsRun, 2u);
}

TEST_F(MenuTest, ViewCoversTheClientArea) {
    Run({[](DibWindow& w) {
             EXPECT_EQ(harness::Title(w), "Pixmend");
             automation::ResizeWindow(w.hwnd, 500, 400);
         },
         [](DibWindow& w) {
             // The view's border lies just outside the client area.
             RECT client{};
             RECT outer{};
             RECT inner{};
             GetClientRect(w.hwnd, &client);
             GetWindowRect(w.view->hwnd, &outer);
             GetClientRect(w.view->hwnd, &inner);
             // One border pixel on each side: a client area 480 wide needs a view 482 wide outside
             // and 480 inside.
             EXPECT_EQ(outer.right - outer.left, client.right + 2);
             EXPECT_EQ(outer.bottom - outer.top, client.bottom + 2);
             EXPECT_EQ(inner.right, client.right);
             EXPECT_EQ(inner.bottom, client.bottom);
         }});
    EXPECT_EQ(stepsRun, 2u);
}

}  // namespace
