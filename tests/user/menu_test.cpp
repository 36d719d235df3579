/*
 * Checks menu item states, menu choices, accelerators and the characters made from keys. MenuTest
 * loads a menu and an accelerator table registered during static initialisation, puts the menu on
 * a frame and installs a handler that sets the state of item 10 when a popup opens. The tests
 * change gray_, make a choice or send a key, and compare the logged messages through Events,
 * clearing the log between steps.
 */
#include "platform/resources.h"
#include "recorder.h"

#include <cstdint>
#include <vector>

using namespace testing_user;

namespace {

// A tree written as a flat list: MF_POPUP opens a level and MF_END marks the last item of one.
// "&View" carries both, being the last popup of the bar, and its own items follow it. By position
// File is 0, Edit 1 and View 2.
const resources::MenuItem kMenu[] = {
    {MF_POPUP, 0, "&File"},         {0, 1, "&Open..."},
    {MF_SEPARATOR, 0, nullptr},     {MF_END, 5, "E&xit"},
    {MF_POPUP, 0, "&Edit"},         {0, 10, "&Copy\tCtrl-C"},
    {MF_END, 12, "&Paste\tCtrl-V"}, {MF_POPUP | MF_END, 0, "&View"},
    {MF_END, 20, "&Normal"},
};
// Entries without FVIRTKEY match a character: Ctrl+C makes 3 and Ctrl+V makes 22, after the place
// of the letter in the alphabet. F1 makes no character and so is matched by its key code. Its
// command 99 is not in the menu.
const ACCEL kAccel[] = {
    {FVIRTKEY, VK_F1, 99},
    {0, 3, 10},
    {0, 22, 12},
};
const bool kRegistered = resources::RegisterMenu("TestMenu", kMenu, std::size(kMenu)) &&
                         resources::RegisterAccelerators("TestAcc", kAccel, std::size(kAccel));

class MenuTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(kRegistered);
        menu_ = LoadMenu(nullptr, "TestMenu");
        ASSERT_NE(menu_, nullptr);
        frame_ = Frame(menu_);
        ASSERT_NE(frame_, nullptr);
        accel_ = LoadAccelerators(nullptr, "TestAcc");
        ASSERT_NE(accel_, nullptr);
        ShowWindow(frame_, SW_SHOWNORMAL);
        Drain();
        // The program's rule: Copy is grayed while gray_ is set.
        Handler() = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
            // The low word of lParam is the popup's position and the high word is nonzero for the
            // system menu, which has no item 10 to set.
            if (m == WM_INITMENUPOPUP && HIWORD(static_cast<DWORD>(l)) == 0) {
                const HMENU popup = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(w));
                EXPECT_EQ(popup, GetSubMenu(GetMenu(h), static_cast<SHORT>(LOWORD(l))));
                EnableMenuItem(popup, 10, MF_BYCOMMAND | (gray_ ? MF_GRAYED : MF_ENABLED));
            }
            return false;
        };
        // Drops the messages of creating and showing the frame, so that Log()[0] is the first one
        // a test causes.
        Log().clear();
    }

    // The messages of interest, in order: popups opened and commands.
    std::vector<std::pair<UINT, WPARAM>> Events() {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Record& r : Log()) {
            if (r.message == WM_INITMENUPOPUP) {
                // Keeps the position instead of the handle in wParam, so the expected lists can be
                // written as constants.
                out.emplace_back(r.message, LOWORD(static_cast<DWORD>(r.lParam)));
            } else if (r.message == WM_COMMAND) {
                out.emplace_back(r.message, r.wParam);
            }
        }
        return out;
    }

    HMENU menu_ = nullptr;
    HWND frame_ = nullptr;
    HACCEL accel_ = nullptr;
    bool gray_ = false;
};

TEST_F(MenuTest, StatesByCommandAndByPosition) {
    const HMENU edit = GetSubMenu(menu_, 1);
    ASSERT_NE(edit, nullptr);
    // Both this call and CheckMenuItem return the state before the change.
    EXPECT_EQ(EnableMenuItem(menu_, 12, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    // The change was made by command through the menu bar and is read by position in the popup,
    // which shows that the search goes down into submenus.
    EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(menu_, 20, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu_, 20, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu_, 77, MF_BYCOMMAND), 0xFFFF);
    EXPECT_EQ(EnableMenuItem(menu_, 77, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetSubMenu(menu_, 9), nullptr);
    EXPECT_TRUE(DrawMenuBar(frame_));
}

TEST_F(MenuTest, MenuChoiceOpensThePopupFirstAndGrayedItemsGiveNoCommand) {
    EXPECT_TRUE(automation::ChooseMenuCommand(frame_, 10));
    Drain();
    EXPECT_EQ(Events(),
              (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, 1}, {WM_COMMAND, 10}}));
    Log().clear();
    gray_ = true;
    // The popup is still opened, as that is when the handler grays the item; no command may
    // follow.
    EXPECT_FALSE(automation::ChooseMenuCommand(frame_, 10));
    Drain();
    EXPECT_EQ(Events(), (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, 1}}));
    const automation::MenuItemState s = automation::InspectMenuItem(frame_, 10);
    EXPECT_TRUE(s.found);
    EXPECT_TRUE(s.grayed);
    EXPECT_FALSE(automation::InspectMenuItem(frame_, 4242).found);
}

TEST_F(MenuTest, AcceleratorsGoThroughThePopupStateAndTheKeyIsStillDispatched) {
    automation::SendKey('C', true, false, false, frame_);
    automation::ProcessPending(frame_, accel_);
    EXPECT_EQ(Events(),
              (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, 1}, {WM_COMMAND, 10}}));
    // TranslateMessage made the control character; it reached the window too.
    EXPECT_EQ(Count(WM_CHAR, frame_), 1);
    // The key itself comes first, ahead of the popup and the command it leads to.
    EXPECT_EQ(Log()[0].message, WM_KEYDOWN);

    Log().clear();
    gray_ = true;
    automation::SendKey('C', true, false, false, frame_);
    automation::ProcessPending(frame_, accel_);
    EXPECT_EQ(Events(), (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, 1}}));

    Log().clear();
    automation::SendKey(VK_F1, false, false, false, frame_);
    automation::ProcessPending(frame_, accel_);
    // No popup holds command 99, so no WM_INITMENUPOPUP comes before it.
    EXPECT_EQ(Events(), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, 99}}));
    EXPECT_EQ(Count(WM_KEYDOWN, frame_), 1);

    // Plain C is no accelerator.
    Log().clear();
    automation::SendKey('C', false, false, false, frame_);
    automation::ProcessPending(frame_, accel_);
    EXPECT_TRUE(Events().empty());
}

TEST_F(MenuTest, TranslateMessageMakesControlCharacters) {
    struct Case {
        WORD vk;
        bool ctrl;
        bool shift;
        WPARAM ch;
    };
    // Ctrl turns a letter into its place in the alphabet, so 'D' gives 4. Without it, Shift
    // decides between small and capital.
    const Case cases[] = {{'C', true, false, 3},        {'V', true, false, 22},
                          {'D', true, false, 4},        {'A', false, false, 'a'},
                          {'A', false, true, 'A'},      {'7', false, false, '7'},
                          {VK_RETURN, false, false, 13}};
    for (const Case& c : cases) {
        Log().clear();
        automation::SendKey(c.vk, c.ctrl, c.shift, false, frame_);
        Drain();
        ASSERT_EQ(Count(WM_CHAR, frame_), 1) << c.vk;
        for (const Record& r : Log()) {
            if (r.message == WM_CHAR) {
                EXPECT_EQ(r.wParam, c.ch) << c.vk;
            }
        }
    }
    Log().clear();
    automation::SendKey(VK_F1, false, false, false, frame_);
    Drain();
    EXPECT_EQ(Count(WM_CHAR, frame_), 0);
}

}  // namespace
