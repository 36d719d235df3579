// What a screen reader is told of dialog controls, read through Qt's
// accessibility interfaces offscreen: edit fields named and labelled by the
// static text before them, as it is spoken, with its mnemonic as their key;
// radio buttons that read as radio buttons while their checks stay the
// program's; owner-drawn buttons named by their text and described by the
// colour where they were last clicked; and presses from an assistive
// technology.
#include "platform/qt/testing/widget_probe.h"
#include "platform/resources.h"
#include "recorder.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace testing_user;
using qtbackend::testing::AccessibleInfo;

namespace {

const resources::DialogItem kItems[] = {
    {"STATIC", "&Width:", -1, SS_LEFT, 8, 8, 40, 10},
    {"EDIT", "", 101, ES_LEFT | WS_BORDER | WS_TABSTOP, 50, 8, 40, 12},
    {"STATIC", "Height", -1, SS_LEFT, 8, 24, 40, 10},
    {"EDIT", "", 102, ES_LEFT | WS_BORDER | WS_TABSTOP, 50, 24, 40, 12},
    {"EDIT", "", 103, ES_LEFT | WS_BORDER | WS_TABSTOP, 50, 40, 40, 12},
    {"STATIC", " &Limit\n(0-9)  ", 150, SS_RIGHT, 8, 56, 40, 20},
    {"EDIT", "", 104, ES_LEFT | WS_BORDER | WS_TABSTOP, 50, 56, 40, 12},
    {"BUTTON", "S&hade", -1, BS_GROUPBOX | WS_GROUP, 96, 2, 50, 36},
    {"BUTTON", "&Red", 201, BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, 100, 8, 40, 12},
    {"BUTTON", "&Blue", 202, BS_RADIOBUTTON, 100, 24, 40, 12},
    {"BUTTON", "&Swatch", 301, BS_OWNERDRAW, 100, 40, 40, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 74, 40, 14},
    {"STATIC", "", 160, SS_RIGHT | WS_GROUP, 80, 78, 20, 8},
    {"STATIC", "% ", -1, SS_LEFT | WS_GROUP, 102, 78, 8, 8},
    {"STATIC", "Done:", -1, SS_RIGHT | WS_GROUP, 50, 78, 28, 8},
};
const resources::Dialog kDialog{
    WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 150, 90, "Colours", kItems, std::size(kItems)};
const bool kRegistered = resources::RegisterDialog("AccessDlg", &kDialog);

std::vector<WPARAM> g_clicked;

constexpr COLORREF kSwatchLeft = RGB(200, 10, 0);
constexpr COLORREF kSwatchRight = RGB(0, 20, 255);

// The swatch is drawn in two halves.
void DrawSwatch(const DRAWITEMSTRUCT& item) {
    RECT half = item.rcItem;
    half.right = static_cast<SHORT>(item.rcItem.right / 2);
    for (const COLORREF colour : {kSwatchLeft, kSwatchRight}) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(item.hDC, &half, brush);
        DeleteObject(brush);
        half.left = half.right;
        half.right = item.rcItem.right;
    }
}

BOOL AccessDlgProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED)
        g_clicked.push_back(wParam);
    if (message == WM_DRAWITEM) {
        DrawSwatch(*reinterpret_cast<const DRAWITEMSTRUCT*>(
            static_cast<std::uintptr_t>(static_cast<DWORD>(lParam))));
    }
    return message == WM_INITDIALOG || message == WM_DRAWITEM;
}

class AccessibleTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(kRegistered);
        g_clicked.clear();
        frame_ = Frame();
        ShowWindow(frame_, SW_SHOWNORMAL);
        dialog_ = CreateDialog(nullptr, "AccessDlg", frame_, &AccessDlgProc);
        ASSERT_NE(dialog_, nullptr);
        Drain();
    }
    AccessibleInfo Describe(SHORT id) const {
        AccessibleInfo info;
        EXPECT_TRUE(qtbackend::testing::DescribeAccessible(GetDlgItem(dialog_, id), &info)) << id;
        return info;
    }
    HWND frame_ = nullptr;
    HWND dialog_ = nullptr;
};

TEST_F(AccessibleTest, EditFieldsAreNamedAndLabelledByTheStaticBefore) {
    const struct {
        SHORT id;
        const char* name;
        const char* key;
    } kFields[] = {
        {101, "Width:", "Alt+W"},
        {102, "Height", ""},
        {103, "", ""},  // no static text before it
        // Spoken on one line, without the blanks at its ends.
        {104, "Limit (0-9)", "Alt+L"},
    };
    for (const auto& field : kFields) {
        const AccessibleInfo info = Describe(field.id);
        EXPECT_EQ(info.role, "text") << field.id;
        EXPECT_EQ(info.name, field.name) << field.id;
        EXPECT_EQ(info.label, field.name) << field.id;
        EXPECT_EQ(info.key, field.key) << field.id;
    }
    EXPECT_EQ(Describe(150).name, "Limit (0-9)");
    // The dialog reads as a dialog, by its caption.
    AccessibleInfo dialog;
    ASSERT_TRUE(qtbackend::testing::DescribeAccessible(dialog_, &dialog));
    EXPECT_EQ(dialog.role, "dialog");
    EXPECT_EQ(dialog.name, "Colours");
}

TEST_F(AccessibleTest, RadioButtonsReadAsSuchAndKeepTheProgramsChecks) {
    EXPECT_EQ(Describe(201).role, "radio button");
    // The program checks both: no group of Qt's unchecks one.
    CheckDlgButton(dialog_, 201, 1);
    CheckDlgButton(dialog_, 202, 1);
    EXPECT_TRUE(Describe(201).checked);
    EXPECT_TRUE(Describe(202).checked);
    // An assistive technology's toggle is a click; the check stays as the
    // program set it, for a button the program checks itself.
    CheckDlgButton(dialog_, 202, 0);
    ASSERT_TRUE(qtbackend::testing::DoAccessibleAction(GetDlgItem(dialog_, 202), "Toggle"));
    EXPECT_FALSE(Describe(202).checked);
    Drain();
    EXPECT_EQ(g_clicked, std::vector<WPARAM>{202});
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 202), 0u);
}

// Buttons inside a group box are its members, labelled by it.
TEST_F(AccessibleTest, RadioButtonsInAGroupBoxAreItsMembers) {
    for (const SHORT id : {201, 202}) {
        const AccessibleInfo info = Describe(id);
        EXPECT_EQ(info.parent, "panel Shade") << id;
        EXPECT_EQ(info.label, "Shade") << id;
    }
    EXPECT_EQ(Describe(301).parent, "filler ");  // beside the box, not in it
}

// A static text followed by "%" reads as a progress value, named by the
// static before it on its line, whatever its text when it was made.
TEST_F(AccessibleTest, PercentageReadsAsAProgressValue) {
    SetDlgItemInt(dialog_, 160, 12, FALSE);
    AccessibleInfo info = Describe(160);
    EXPECT_EQ(info.role, "progress bar");
    EXPECT_EQ(info.name, "Done:");
    EXPECT_EQ(info.value, "12");
    SetDlgItemInt(dialog_, 160, 57, FALSE);
    EXPECT_EQ(Describe(160).value, "57");
    EXPECT_EQ(Describe(150).role, "label");  // an ordinary static stays a label
}

// A percentage set row by row reads exactly at once, and shows its newest
// value within a frame however fast it changes.
TEST_F(AccessibleTest, PercentageShowsItsNewestValueSoon) {
    const HWND percent = GetDlgItem(dialog_, 160);
    for (UINT v = 1; v <= 40; ++v) {
        SetDlgItemInt(dialog_, 160, v, FALSE);
        Drain();
        ASSERT_EQ(Describe(160).value, std::to_string(v));
    }
    std::string shown;
    for (int tries = 0; tries < 200 && shown != "40"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Drain();
        shown = qtbackend::testing::ShownLabelText(percent);
    }
    EXPECT_EQ(shown, "40");
}

TEST_F(AccessibleTest, OwnerDrawnButtonIsAButtonNamedByItsText) {
    const AccessibleInfo info = Describe(301);
    EXPECT_EQ(info.role, "push button");
    EXPECT_EQ(info.name, "Swatch");
    EXPECT_EQ(info.description, "");  // not clicked yet
    ASSERT_TRUE(qtbackend::testing::DoAccessibleAction(GetDlgItem(dialog_, 301), "Press"));
    Drain();
    EXPECT_EQ(g_clicked, std::vector<WPARAM>{301});
}

// Each click tells the colour under it, read from what the control shows.
TEST_F(AccessibleTest, OwnerDrawnButtonIsDescribedByTheColourLastClicked) {
    const HWND swatch = GetDlgItem(dialog_, 301);
    RECT client;
    GetClientRect(swatch, &client);
    ASSERT_GE(client.right, 8);
    const struct {
        SHORT x;
        const char* description;
    } kClicks[] = {
        {static_cast<SHORT>(client.right - 2), "Last clicked colour: red 0, green 20, blue 255"},
        {1, "Last clicked colour: red 200, green 10, blue 0"},
    };
    for (const auto& click : kClicks) {
        automation::ClickClient(swatch, click.x, static_cast<SHORT>(client.bottom / 2));
        Drain();
        EXPECT_EQ(Describe(301).description, click.description) << click.x;
    }
    EXPECT_EQ(g_clicked, (std::vector<WPARAM>{301, 301}));
}

}  // namespace
