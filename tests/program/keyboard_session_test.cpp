// A session from the keyboard alone, through the real Qt input path and the
// real dialogs: open a file, change the view mode, scroll to every corner,
// read About and the help, and exit.
#include "platform/qt/qt_help_window.h"
#include "platform/qt/testing/real_input.h"
#include "platform/qt/testing/widget_probe.h"
#include "program_harness.h"

#include <functional>
#include <string>

namespace {

using qtbackend::testing::ActiveWindowInfo;
using qtbackend::testing::TypeRealKey;

std::string ActiveTitle() {
    ActiveWindowInfo info;
    return qtbackend::testing::ActiveWindow(&info) ? info.title : std::string();
}

// The steps wait while a modal window is up: `keys` are typed into it once it
// is the active window, from the modal loop's own idle time.
void TypeWhenActive(const std::string& title, std::function<void()> keys) {
    automation::SetIdleHook([title, keys]() {
        if (ActiveTitle() != title)
            return true;
        keys();
        return false;
    });
}

class KeyboardSessionTest : public harness::ProgramTest {};

TEST_F(KeyboardSessionTest, OpenViewScrollAboutHelpExit) {
    const std::string path =
        Write("K.BMP", harness::MakeFile(harness::MakeDib(500, 400, 8, {0, 0xFFFFFF},
                                                          [](LONG x, LONG) { return x & 1; })));
    // The real file dialog and message boxes, answered by keys.
    automation::OnFileDialog(nullptr);
    automation::OnMessageBox(nullptr);
    auto corner = [](bool right, bool bottom) {
        return [=](DibWindow& w) {
            EXPECT_EQ(w.view->GetHPos(), right ? w.view->hCount - 1 : 0);
            EXPECT_EQ(w.view->GetVPos(), bottom ? w.view->vCount - 1 : 0);
        };
    };
    auto key = [](WORD vk, bool ctrl = false, bool alt = false) {
        return [=](DibWindow&) { EXPECT_TRUE(TypeRealKey(vk, ctrl, false, alt)) << vk; };
    };
    const std::vector<harness::Step> steps = {
        [](DibWindow& w) {
            EXPECT_EQ(GetFocus(), w.view->hwnd);
            EXPECT_EQ(qtbackend::testing::QtFocusWindow(), w.view->hwnd);
        },
        key('F', false, true),
        [&](DibWindow&) {
            TypeWhenActive("Open", [&]() {
                qtbackend::testing::TypeRealText(path.c_str());
                TypeRealKey(VK_RETURN);
            });
            TypeRealKey('O');
        },
        [](DibWindow& w) {
            EXPECT_EQ(harness::Title(w), "Pixmend : K.BMP");
            EXPECT_EQ(GetFocus(), w.view->hwnd);
        },
        key('V', false, true),
        key('2'),
        [](DibWindow& w) {
            EXPECT_EQ(w.viewMode, IDM_ZOOM200);
            ASSERT_GT(w.view->hCount, 1);
            ASSERT_GT(w.view->vCount, 1);
        },
        key(VK_END),
        corner(false, true),
        key(VK_END, true),
        corner(true, true),
        key(VK_HOME),
        corner(true, false),
        key(VK_HOME, true),
        corner(false, false),
        key('H', false, true),
        [](DibWindow&) {
            TypeWhenActive("Pixmend", []() { TypeRealKey(VK_RETURN); });
            TypeRealKey('A');
        },
        [](DibWindow& w) {
            EXPECT_EQ(ActiveTitle(), "Pixmend : K.BMP");
            EXPECT_EQ(GetFocus(), w.view->hwnd);
            EXPECT_EQ(qtbackend::testing::QtFocusWindow(), w.view->hwnd);
        },
        key(VK_F1),
        [](DibWindow&) {
            ASSERT_EQ(automation::HelpLog().size(), 1u);
            EXPECT_FALSE(automation::HelpLog()[0].shownPath.empty());
            EXPECT_EQ(ActiveTitle(), "Pixmend Help");
            TypeRealKey(VK_ESCAPE);
        },
        [](DibWindow&) {
            EXPECT_FALSE(qtbackend::HelpWindowVisible());
            EXPECT_EQ(ActiveTitle(), "Pixmend : K.BMP");
        },
        key('F', false, true),
        key('X'),
    };
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ(stepsRun, steps.size());
    EXPECT_TRUE(automation::TopLevelWindows().empty());
}

}  // namespace
