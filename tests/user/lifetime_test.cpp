// Windows destroyed while the window system still works on them: the handle
// fails at once, and the window system's own reads after the callout touch
// no freed memory (the address sanitizer build shows any such read).
#include "platform/resources.h"
#include "recorder.h"

#include <vector>

using namespace testing_user;

namespace {

constexpr SHORT kOther = 200;
const resources::DialogItem kItems[] = {
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 8, 40, 14},
    {"BUTTON", "Other", kOther, BS_PUSHBUTTON | WS_TABSTOP, 56, 8, 40, 14},
};
const resources::Dialog kDialog{WS_POPUP | WS_CAPTION, 0, 0, 104, 30, "Lifetime", kItems,
                                std::size(kItems)};
const bool kRegistered = resources::RegisterDialog("LifetimeDlg", &kDialog);

std::vector<WPARAM> g_commands;

// Destroys the focused button when asked for the default button.
BOOL CALLBACK_DestroyOnGetDefId(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == DM_GETDEFID) {
        DestroyWindow(GetDlgItem(d, kOther));
        return FALSE;
    }
    if (m == WM_COMMAND)
        g_commands.push_back(w);
    return m == WM_COMMAND ? TRUE : FALSE;
}

using LifetimeTest = UserTest;

TEST_F(LifetimeTest, DestroyedWindowIsGoneAtOnceForEveryCall) {
    HWND frame = Frame();
    HWND child = Child(frame);
    bool inside = false;
    Handler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (h != child || m != WM_USER)
            return false;
        DestroyWindow(child);
        // Still inside the child's own procedure.
        inside = true;
        EXPECT_FALSE(IsWindow(child));
        EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 0);
        EXPECT_FALSE(PostMessage(child, WM_USER + 2, 0, 0));
        EXPECT_EQ(GetParent(child), nullptr);
        EXPECT_EQ(GetWindowWord(child, 0), 0u);
        *r = 7;
        return true;
    };
    EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 7);
    EXPECT_TRUE(inside);
    EXPECT_EQ(Count(WM_USER + 1), 0);
    Handler() = nullptr;
    Drain();
    EXPECT_EQ(Count(WM_USER + 2), 0);
    EXPECT_TRUE(IsWindow(frame));
}

TEST_F(LifetimeTest, WindowThatDiesWhenAskedForItsSizes) {
    Handler() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_GETMINMAXINFO)
            DestroyWindow(h);
        return false;
    };
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(Count(WM_NCCREATE), 0);
    EXPECT_TRUE(automation::TopLevelWindows().empty());
}

TEST_F(LifetimeTest, EnterOnAFocusedButtonDestroyedForTheDefaultId) {
    ASSERT_TRUE(kRegistered);
    g_commands.clear();
    HWND dialog = CreateDialog(nullptr, "LifetimeDlg", nullptr, &CALLBACK_DestroyOnGetDefId);
    ASSERT_NE(dialog, nullptr);
    HWND other = GetDlgItem(dialog, kOther);
    SetFocus(other);
    ASSERT_EQ(GetFocus(), other);
    MSG msg{other, WM_KEYDOWN, VK_RETURN, 0, 0, POINT{0, 0}};
    EXPECT_TRUE(IsDialogMessage(dialog, &msg));
    EXPECT_FALSE(IsWindow(other));
    // The button is gone: Enter is the default button's.
    EXPECT_EQ(g_commands, std::vector<WPARAM>{static_cast<WPARAM>(IDOK)});
    DestroyWindow(dialog);
}

}  // namespace
