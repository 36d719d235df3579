// Input as the desktop delivers it, through Qt's key handling and shortcuts.
#include "platform/qt/testing/real_input.h"
#include "platform/qt/testing/widget_probe.h"
#include "platform/resources.h"
#include "recorder.h"

#include <cstdint>
#include <vector>

using namespace testing_user;
using qtbackend::testing::TypeRealKey;

namespace {

// The table is flat: a popup entry is followed by its own items, and MF_END closes a level. Exit
// ends File, Edit carries MF_END as the last title of the bar, and Paste ends Edit. Title indexes
// in the tests are therefore 0 for File and 1 for Edit.
const resources::MenuItem kMenu[] = {
    {MF_POPUP, 0, "&File"},   {MF_END, 5, "E&xit"},           {MF_POPUP | MF_END, 0, "&Edit"},
    {0, 10, "&Copy\tCtrl-C"}, {MF_END, 12, "&Paste\tCtrl-V"},
};
// With no flags set the key is a character code: Ctrl-C is 3 and Ctrl-V is 22, the letters' places
// in the alphabet. The commands 10 and 12 match the Copy and Paste items.
const ACCEL kAccel[] = {{0, 3, 10}, {0, 22, 12}};
// Registration runs during static initialisation, where no test can report a failure, so the
// result is kept for SetUp to assert.
const bool kRegistered = resources::RegisterMenu("RealMenu", kMenu, std::size(kMenu)) &&
                         resources::RegisterAccelerators("RealAcc", kAccel, std::size(kAccel));

const resources::DialogItem kItems[] = {
    {"EDIT", "", 100, ES_RIGHT | WS_BORDER | WS_TABSTOP | WS_GROUP, 40, 8, 33, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 52, 40, 32, 16},
    {"BUTTON", "&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 100, 40, 32, 16},
};
const resources::Dialog kDialog{WS_POPUP | WS_CAPTION, 0, 0, 140, 64, "Real", kItems,
                                std::size(kItems)};
const bool kDialogRegistered = resources::RegisterDialog("RealDlg", &kDialog);

// Ends with the number in edit field 100 for Ok and with -5 for Cancel, so the result of DialogBox
// tells which button ran. Returning TRUE for WM_INITDIALOG leaves the initial focus to the dialog,
// which lets typed text reach the edit field.
BOOL RealDlgProc(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        EndDialog(d, w == IDOK ? static_cast<SHORT>(GetDlgItemInt(d, 100, nullptr, FALSE)) : -5);
        return TRUE;
    }
    return FALSE;
}

class RealInputTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(kRegistered && kDialogRegistered);
        frame_ = Frame(LoadMenu(nullptr, "RealMenu"));
        accel_ = LoadAccelerators(nullptr, "RealAcc");
        ShowWindow(frame_, SW_SHOWNORMAL);
        SetFocus(frame_);
        // Copy takes its state from grayCopy_ only when a popup is initialised, so changing the
        // flag has no effect on the menu until the next WM_INITMENUPOPUP. Returning false keeps
        // the default handling.
        Handler() = [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
            if (m == WM_INITMENUPOPUP) {
                EnableMenuItem(reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(w)), 10,
                               MF_BYCOMMAND | (grayCopy_ ? MF_GRAYED : MF_ENABLED));
            }
            return false;
        };
        Pump();
        Log().clear();
    }
    // Runs several rounds, so that messages queued during one round are handled in a later one.
    // The accelerator table goes along, since key messages become commands only through it.
    void Pump() {
        for (int i = 0; i < 5; ++i)
            automation::ProcessPending(frame_, accel_);
    }
    // Lists the wParam of each logged WM_COMMAND in order of arrival, which for the menu items and
    // accelerators here is the command id.
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> out;
        for (const Record& r : Log()) {
            if (r.message == WM_COMMAND)
                out.push_back(r.wParam);
        }
        return out;
    }
    HWND frame_ = nullptr;
    HACCEL accel_ = nullptr;
    bool grayCopy_ = false;
};

TEST_F(RealInputTest, CtrlLetterReachesTheAcceleratorsNotAQtShortcut) {
    ASSERT_TRUE(TypeRealKey('C', true));
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{10});
    // The accelerator also initialises the popup that holds its item, which is how the grayed
    // state below can stop the command.
    EXPECT_EQ(Count(WM_INITMENUPOPUP), 1);
    EXPECT_EQ(Count(WM_KEYDOWN), 1);
    Log().clear();
    grayCopy_ = true;
    ASSERT_TRUE(TypeRealKey('C', true));
    Pump();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(RealInputTest, AltLetterOpensThePopupAndTheKeyboardChoosesAnItem) {
    grayCopy_ = true;
    // The last argument holds Alt down, and E is the mnemonic of the Edit title.
    ASSERT_TRUE(TypeRealKey('E', false, false, true));
    Pump();
    ASSERT_TRUE(qtbackend::testing::PopupMenuOpen());
    EXPECT_EQ(Count(WM_INITMENUPOPUP), 1);
    // The grayed Copy is passed over.
    TypeRealKey(VK_DOWN);
    TypeRealKey(VK_RETURN);
    Pump();
    EXPECT_FALSE(qtbackend::testing::PopupMenuOpen());
    // With Copy skipped, the first Down lands on Paste, so Return sends 12.
    EXPECT_EQ(Commands(), std::vector<WPARAM>{12});
}

TEST_F(RealInputTest, LeftAndRightMoveBetweenMenusAndEscapeLeavesInTwoSteps) {
    using qtbackend::testing::HighlightedMenuTitle;
    using qtbackend::testing::PopupMenuOpen;
    ASSERT_TRUE(TypeRealKey('E', false, false, true));
    Pump();
    ASSERT_TRUE(PopupMenuOpen());
    EXPECT_EQ(HighlightedMenuTitle(), 1);
    const struct {
        WORD key;
        bool popupAfter;
        int titleAfter;
    } kSteps[] = {
        {VK_LEFT, true, 0},
        {VK_RIGHT, true, 1},
        {VK_ESCAPE, false, 1},  // the popup closes, its title stays lit
        {VK_ESCAPE, false, -1},
    };
    for (const auto& step : kSteps) {
        // Each step starts from the state the previous one left, so the order of the table
        // matters.
        ASSERT_TRUE(TypeRealKey(step.key));
        Pump();
        EXPECT_EQ(PopupMenuOpen(), step.popupAfter) << step.key;
        EXPECT_EQ(HighlightedMenuTitle(), step.titleAfter) << step.key;
    }
    // The keys are the window's again.
    Log().clear();
    ASSERT_TRUE(TypeRealKey('C', true));
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{10});
}

TEST_F(RealInputTest, TappingAltLightsTheMenuBarWithEveryPopupInitialised) {
    grayCopy_ = true;
    ASSERT_TRUE(TypeRealKey(VK_MENU));
    Pump();
    EXPECT_EQ(qtbackend::testing::HighlightedMenuTitle(), 0);
    EXPECT_FALSE(qtbackend::testing::PopupMenuOpen());
    // One message for File and one for Edit, though neither popup is open.
    EXPECT_EQ(Count(WM_INITMENUPOPUP), 2);
    // Read before the Edit popup ever opened, Copy is already grayed.
    EXPECT_NE(GetMenuState(GetMenu(frame_), 10, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // With no popup open, a single Escape leaves the menu bar.
    ASSERT_TRUE(TypeRealKey(VK_ESCAPE));
    Pump();
    EXPECT_EQ(qtbackend::testing::HighlightedMenuTitle(), -1);
    EXPECT_TRUE(Commands().empty());
}

// A click while Alt is down makes the press part of the click, as Alt+drag
// is, not a tap.
TEST_F(RealInputTest, AltHeldOverAClickDoesNotLightTheMenuBar) {
    // Press and release are sent separately so that the click falls between them.
    ASSERT_TRUE(qtbackend::testing::PressRealKey(VK_MENU, true));
    ASSERT_TRUE(qtbackend::testing::ClickReal(frame_, true));
    ASSERT_TRUE(qtbackend::testing::PressRealKey(VK_MENU, false));
    Pump();
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(qtbackend::testing::HighlightedMenuTitle(), -1);
    // A tap after it still lights the bar.
    ASSERT_TRUE(TypeRealKey(VK_MENU));
    Pump();
    EXPECT_EQ(qtbackend::testing::HighlightedMenuTitle(), 0);
}

// A screen reader presses items without opening their popup: the popup is
// initialised first, so a grayed item runs nothing.
TEST_F(RealInputTest, ItemPressedFromOutsideFollowsItsPopupsState) {
    grayCopy_ = true;
    ASSERT_TRUE(qtbackend::testing::PressMenuItem("Copy"));
    Pump();
    EXPECT_EQ(Count(WM_INITMENUPOPUP), 1);
    EXPECT_TRUE(Commands().empty());
    // The item was grayed by the first press; the second initialises the popup again and so
    // enables it before the command is sent.
    grayCopy_ = false;
    ASSERT_TRUE(qtbackend::testing::PressMenuItem("Copy"));
    Pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{10});
}

TEST_F(RealInputTest, DialogTakesTypedTextAndButtonMnemonicsAreOurs) {
    // DialogBox does not return until the dialog ends, so the typing is installed beforehand and
    // runs while the dialog is up. Return presses the default button Ok, which yields 42.
    automation::OnDialog([](HWND, const std::string&) {
        qtbackend::testing::TypeRealText("4");
        qtbackend::testing::TypeRealText("2");
        TypeRealKey(VK_RETURN);
    });
    EXPECT_EQ(DialogBox(nullptr, "RealDlg", frame_, &RealDlgProc), 42);
    // Alt+C reaches the Cancel button's mnemonic and gives -5.
    automation::OnDialog([](HWND, const std::string&) { TypeRealKey('C', false, false, true); });
    EXPECT_EQ(DialogBox(nullptr, "RealDlg", frame_, &RealDlgProc), -5);
    // The owner, disabled while a modal dialog runs, has to be usable again.
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

}  // namespace
