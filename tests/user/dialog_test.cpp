/*
 * Checks dialog handling through a set of small dialog templates: number fields, keyboard
 * movement, mouse clicks, owner drawing, modal and modeless loops, focus and edit keys. The
 * templates are registered during static initialisation and then opened by name. Most tests
 * install an automation handler or click directly, let the dialog procedure log the messages it
 * gets, and then compare the log, the return value and the window state. The log and the owner
 * handle are globals because a dialog procedure is a plain function with no access to the fixture.
 * The fixture clears the log and sets the owner before each test body runs.
 */
#include "platform/qt/testing/widget_probe.h"
#include "platform/resources.h"
#include "recorder.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace testing_user;

namespace {

// Carrying both styles makes a control a tab stop and also the start of a new group. The radio
// buttons 111 and 112 go without it, which leaves them in the group that 110 opens.
constexpr DWORD kTab = WS_TABSTOP | WS_GROUP;
// The order of the entries is behaviour, not just layout. Tab follows it, a label's mnemonic goes
// to the field listed after it (Y reaches 101), and the radio group runs from 110 to the end of
// the list. Inserting a control in between changes what the keyboard test expects.
const resources::DialogItem kSizeItems[] = {
    {"STATIC", "&X Size", -1, SS_SIMPLE | WS_GROUP, 8, 9, 24, 16},
    {"EDIT", "", 100, ES_RIGHT | WS_BORDER | kTab, 40, 8, 33, 12},
    {"STATIC", "&Y Size", -1, SS_SIMPLE | WS_GROUP, 8, 32, 25, 16},
    {"EDIT", "", 101, ES_RIGHT | WS_BORDER | kTab, 40, 32, 33, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | kTab, 52, 80, 32, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | kTab, 128, 80, 32, 16},
    {"BUTTON", "&Horiz. mirror", 102, BS_AUTOCHECKBOX | kTab, 80, 8, 56, 12},
    {"BUTTON", "&Stretch mode", -1, BS_GROUPBOX | WS_GROUP, 140, 4, 56, 68},
    {"BUTTON", "&AND", 110, BS_RADIOBUTTON | kTab, 148, 20, 36, 12},
    {"BUTTON", "&OR", 111, BS_RADIOBUTTON, 148, 36, 36, 12},
    {"BUTTON", "&Delete", 112, BS_RADIOBUTTON, 148, 52, 36, 12},
};
// There is no WS_VISIBLE here, so a modeless instance has to be shown explicitly before its pixels
// can be read.
const resources::Dialog kSize{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                              0,
                              0,
                              204,
                              104,
                              "Size",
                              kSizeItems,
                              std::size(kSizeItems)};
// The owner-drawn button 120 has no WS_TABSTOP, so it gets the focus from a click but not from
// Tab. Ok is the only tab stop, which the focus test relies on.
const resources::DialogItem kGridItems[] = {
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 88, 40, 16},
    {"BUTTON", "", 120, BS_OWNERDRAW, 8, 8, 176, 72},
};
const resources::Dialog kGrid{
    WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 192, 110, "Grid", kGridItems, std::size(kGridItems)};
// Runs before main, after the templates above it in this file have been set up. The && stops at
// the first failure, and SetUp asserts the result so that a missing template shows up there and
// not as a failed dialog later.
const bool kRegistered =
    resources::RegisterDialog("SizeDlg", &kSize) && resources::RegisterDialog("GridDlg", &kGrid);

// One message as the dialog procedure received it. The draw member is filled only for WM_DRAWITEM
// and clickPoint only for a command from control 120, both only by CALLBACK_Size; otherwise they
// stay zero.
struct DlgRecord {
    HWND dialog;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DRAWITEMSTRUCT draw;
    POINT clickPoint;
};
// Holds the messages in order of arrival. Tests clear it again midway when they want to leave out
// what creating the dialog produced.
std::vector<DlgRecord> g_dlgLog;
HWND g_owner = nullptr;
// Written at each WM_INITDIALOG that CALLBACK_Size handles and not reset by SetUp, so it is
// meaningful only after the same test has opened a dialog with that procedure.
bool g_ownerEnabledInside = true;

// Serves both SizeDlg and GridDlg. Each message is logged before it is acted on, so the ones that
// end the dialog are recorded too, and anything triggered by the handling lands later in the log.
BOOL CALLBACK_Size(HWND d, UINT m, WPARAM w, LPARAM l) {
    DlgRecord r{d, m, w, l, {}, {0, 0}};
    if (m == WM_DRAWITEM) {
        // The structure is copied because the pointer is good only while the message is being
        // handled. Going through DWORD widens the address with zeros: 0x80000000 stays 0x80000000
        // in 64 bits and does not become 0xFFFFFFFF80000000. The address must therefore fit in 32
        // bits.
        r.draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(
            static_cast<std::uintptr_t>(static_cast<DWORD>(l)));
    }
    if (m == WM_COMMAND && w == 120) {
        // The position belongs to the message last taken from the queue, so it has to be read now
        // and not when the test looks at the log. Each half is a signed screen coordinate, for
        // example 0xFFF6 is -10, hence the SHORT casts before the conversion to the button's
        // client area.
        const DWORD pos = GetMessagePos();
        r.clickPoint = POINT{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
        ScreenToClient(GetDlgItem(d, 120), &r.clickPoint);
    }
    g_dlgLog.push_back(r);
    switch (m) {
        case WM_INITDIALOG:
            // Sampled while the dialog is starting, which shows whether a modal call disables its
            // owner before the procedure first runs.
            g_ownerEnabledInside = IsWindowEnabled(g_owner) != 0;
            // Gives the radio group a checked button from the start. The keyboard test expects
            // Shift+Tab to land on it.
            CheckRadioButton(d, 110, 112, 112);
            // TRUE asks the dialog manager to place the focus itself, on the first tab stop, which
            // is field 100 in SizeDlg. The modal test types there without setting the focus.
            return TRUE;
        case WM_COMMAND:
            // The whole of wParam is compared with the id, because the notification code travels
            // in the high word of lParam and not in wParam.
            switch (w) {
                case IDOK:
                    // The number in field 100 becomes the dialog's result, so typing 123 returns
                    // 123. An empty or unreadable field gives 0, the same as Cancel, and the SHORT
                    // cast turns 40000 into -25536.
                    EndDialog(d, static_cast<SHORT>(GetDlgItemInt(d, 100, nullptr, FALSE)));
                    return TRUE;
                case IDCANCEL:
                    EndDialog(d, 0);
                    return TRUE;
                case 110:
                case 111:
                case 112:
                    // These buttons are BS_RADIOBUTTON, not the automatic kind, so the check mark
                    // moves only because of this call. It also clears the other two in the range
                    // 110 to 112.
                    CheckRadioButton(d, 110, 112, static_cast<SHORT>(w));
                    return TRUE;
                case 120:
                    if (HIWORD(static_cast<DWORD>(l)) == BN_CLICKED) {
                        // Asks for a full repaint after the click. This is what produces the
                        // ODA_DRAWENTIRE that the owner-draw test expects after BN_CLICKED.
                        InvalidateRect(GetDlgItem(d, 120), nullptr, FALSE);
                    }
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            EndDialog(d, 0);
            return TRUE;
        case WM_DRAWITEM:
            // Reports the item as drawn without painting anything. The focus test depends on that:
            // a pixel that changes on the button cannot come from this procedure.
            return TRUE;
        default:
            return FALSE;
    }
}

class DialogTest : public UserTest {
  protected:
    // g_owner must be set before a dialog opens, since CALLBACK_Size reads it at WM_INITDIALOG.
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_TRUE(kRegistered);
        g_dlgLog.clear();
        owner_ = Frame();
        g_owner = owner_;
        ShowWindow(owner_, SW_SHOWNORMAL);
        Drain();
    }
    void TearDown() override {
        // The handlers capture locals of the test body by reference, and those are gone by now, so
        // the handler is removed before the base class takes the rest down.
        automation::OnDialog(nullptr);
        UserTest::TearDown();
    }
    // Counts commands by id whatever their notification code. That suits buttons; for an edit
    // field it would mix EN_CHANGE with its other notifications, so the tests count those
    // themselves.
    int Commands(WPARAM id) {
        int n = 0;
        for (const DlgRecord& r : g_dlgLog)
            n += (r.message == WM_COMMAND && r.wParam == id) ? 1 : 0;
        return n;
    }
    // Sends each character's code as a virtual key. For digits the two are the same number, and
    // the tests pass only digits; lower-case letters have codes that mean other keys.
    void Type(const std::string& text) {
        for (char c : text)
            automation::SendKey(static_cast<WORD>(c));
    }
    HWND owner_ = nullptr;
};

TEST_F(DialogTest, GetDlgItemIntReadsTheClassicWay) {
    HWND d = CreateDialog(nullptr, "SizeDlg", owner_, &CALLBACK_Size);
    ASSERT_NE(d, nullptr);
    // The expected value is what a 16-bit result looks like in a UINT. Signed reads accept -32768
    // to 32767 and give the low 16 bits, so "-1" is 0xFFFF; unsigned reads accept 0 to 65535. Text
    // out of range, or with anything after the digits, gives 0 and FALSE, which only the flag
    // tells apart from a real zero.
    struct Case {
        const char* text;
        bool isSigned;
        UINT value;
        BOOL ok;
    };
    const Case cases[] = {
        {"", false, 0, FALSE},          {"", true, 0, FALSE},          {"abc", false, 0, FALSE},
        {"abc", true, 0, FALSE},        {"-1", false, 0, FALSE},       {"-1", true, 0xFFFF, TRUE},
        {"40000", false, 40000, TRUE},  {"40000", true, 0, FALSE},     {"70000", false, 0, FALSE},
        {"70000", true, 0, FALSE},      {" 12", false, 12, TRUE},      {" 12", true, 12, TRUE},
        {"-32768", true, 0x8000, TRUE}, {"65535", false, 65535, TRUE}, {"12x", false, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(d, 100, c.text);
        // 2 is neither TRUE nor FALSE, so a call that leaves the flag untouched fails the
        // comparison below.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(d, 100, &ok, c.isSigned ? TRUE : FALSE), c.value)
            << '"' << c.text << "\" signed " << c.isSigned;
        EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" signed " << c.isSigned;
        GetDlgItemInt(d, 100, nullptr, c.isSigned);  // a null flag is allowed
    }
    // The last argument decides whether the value is written as signed, so the same call can
    // produce "-5" here and "65535" below.
    SetDlgItemInt(d, 101, static_cast<UINT>(-5), TRUE);
    char buf[16];
    GetDlgItemText(d, 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "-5");
    SetDlgItemInt(d, 101, 65535, FALSE);
    GetDlgItemText(d, 101, buf, sizeof buf);
    EXPECT_STREQ(buf, "65535");
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, 101)), 101);
    // The check mark was set by CALLBACK_Size at WM_INITDIALOG.
    EXPECT_TRUE(IsDlgButtonChecked(d, 112));
    EXPECT_EQ(SendDlgItemMessage(d, 110, BM_GETCHECK, 0, 0), 0);
    DestroyWindow(d);
    EXPECT_FALSE(IsWindow(d));
}

// Labels, check boxes, radio buttons and group boxes show the dialog's face
// behind their text: the dialog paints beneath them. The edit field keeps
// pixels of its own.
TEST_F(DialogTest, DialogFaceShowsBehindLabelsAndButtons) {
    HWND d = CreateDialog(nullptr, "SizeDlg", owner_, &CALLBACK_Size);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    Drain();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte while the pixels read back have blue there, so the
    // channels are swapped: 0x00C8D0D4 becomes 0xD4D0C8.
    const std::uint32_t faceRgb = (std::uint32_t{GetRValue(face)} << 16) |
                                  (std::uint32_t{GetGValue(face)} << 8) | GetBValue(face);
    for (SHORT id : {SHORT{102}, SHORT{110}, SHORT{112}, IDOK}) {
        RECT r{};
        GetWindowRect(GetDlgItem(d, id), &r);
        // Looks at the top left pixel of each control, in the dialog's client coordinates, where
        // neither text nor a check mark should cover the face.
        POINT corner{r.left, r.top};
        ScreenToClient(d, &corner);
        std::vector<std::uint32_t> px;
        ASSERT_TRUE(
            automation::ReadClientPixels(d,
                                         RECT{corner.x, corner.y, static_cast<SHORT>(corner.x + 1),
                                              static_cast<SHORT>(corner.y + 1)},
                                         px));
        ASSERT_EQ(px.size(), 1u);
        EXPECT_EQ(px[0] & 0xFFFFFFu, faceRgb) << id;
    }
    DestroyWindow(d);
}

TEST_F(DialogTest, ModalDialogTakesTypedInputAndEnterEndsIt) {
    std::string seenName;
    HWND focusAtStart = nullptr;
    // The keys sent here are handled by the modal loop once the handler returns. The 9 goes to
    // field 101 after the Tab, and Enter presses the default button although the focus is in an
    // edit field.
    automation::OnDialog([&](HWND d, const std::string& name) {
        seenName = name;
        focusAtStart = GetFocus();
        EXPECT_EQ(focusAtStart, GetDlgItem(d, 100));
        Type("123");
        automation::SendKey(VK_TAB);
        Type("9");
        automation::SendKey(VK_RETURN);
    });
    const SHORT result = DialogBox(nullptr, "SizeDlg", owner_, &CALLBACK_Size);
    EXPECT_EQ(result, 123);
    EXPECT_EQ(seenName, "SizeDlg");
    EXPECT_FALSE(g_ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(Commands(IDOK), 1);
    // The field got EN_CHANGE for each typed character.
    int changes = 0;
    for (const DlgRecord& r : g_dlgLog) {
        changes += (r.message == WM_COMMAND && r.wParam == 100 &&
                    HIWORD(static_cast<DWORD>(r.lParam)) == EN_CHANGE)
                       ? 1
                       : 0;
    }
    // Only field 100 is counted, so the 9 typed into field 101 does not make it four.
    EXPECT_EQ(changes, 3);
    // With only the owner left among the top-level windows, the modal dialog has been destroyed
    // and not just hidden.
    EXPECT_TRUE(automation::TopLevelWindows() == std::vector<HWND>{owner_});
}

TEST_F(DialogTest, EscapeCancelsAndTheOwnerIsDisabledMeanwhile) {
    bool ownerEnabled = true;
    automation::OnDialog([&](HWND, const std::string&) {
        ownerEnabled = IsWindowEnabled(owner_) != 0;
        automation::SendKey(VK_ESCAPE);
    });
    EXPECT_EQ(DialogBox(nullptr, "SizeDlg", owner_, &CALLBACK_Size), 0);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(Commands(IDCANCEL), 1);
    // An unknown template name gives -1, which keeps a dialog that never opened apart from one
    // that was cancelled with 0.
    EXPECT_EQ(DialogBox(nullptr, "NoSuchDlg", owner_, &CALLBACK_Size), -1);
}

TEST_F(DialogTest, KeyboardMovesOverTabStopsGroupsAndMnemonics) {
    automation::OnDialog([&](HWND d, const std::string&) {
        // Back from the width field wraps into the radio group, at its
        // checked button.
        automation::SendKey(VK_TAB, false, true);
        // A sent key takes effect only once the queue is processed, so every check of the focus or
        // a check mark comes after this call.
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 112));
        automation::SendKey(VK_DOWN);  // within the group, wrapping: 110, clicked
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 110));
        EXPECT_TRUE(IsDlgButtonChecked(d, 110));
        EXPECT_FALSE(IsDlgButtonChecked(d, 112));
        // Moving to 111 also clicks it, and CALLBACK_Size then moves the check mark there. That is
        // why Tab later comes back to 111 and not to 110 or 112.
        automation::SendKey(VK_DOWN);
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 111));
        // Tab and Shift+Tab leave the group, and come back to its checked
        // button.
        automation::SendKey(VK_TAB, false, true);
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 102));
        automation::SendKey(VK_TAB);
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 111));
        // The radio group is last in the template, so Tab wraps round to the first field.
        automation::SendKey(VK_TAB);
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 100));
        automation::SendKey('H', false, false, true);  // Alt+H toggles the check box
        automation::ProcessPending();
        EXPECT_TRUE(IsDlgButtonChecked(d, 102));
        automation::SendKey('y');  // plain mnemonic of a label: focus to its field
        automation::SendKey('Y');
        automation::ProcessPending();
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
        automation::ClickButton(d, IDCANCEL);
    });
    EXPECT_EQ(DialogBox(nullptr, "SizeDlg", owner_, &CALLBACK_Size), 0);
}

TEST_F(DialogTest, OwnerDrawnButtonDrawsSelectsAndClicksAtTheMessagePosition) {
    HWND d = CreateDialog(nullptr, "GridDlg", owner_, &CALLBACK_Size);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d));
    Drain();
    HWND grid = GetDlgItem(d, 120);
    std::vector<std::pair<UINT, UINT>> draws;
    for (const DlgRecord& r : g_dlgLog) {
        if (r.message == WM_DRAWITEM)
            draws.emplace_back(r.draw.itemAction, r.draw.itemState);
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].first, ODA_DRAWENTIRE);
    // Relies on the single WM_DRAWITEM being the last message logged; for any other message the
    // draw member would be all zeros.
    const DRAWITEMSTRUCT first = g_dlgLog.back().draw;
    EXPECT_EQ(first.CtlType, ODT_BUTTON);
    EXPECT_EQ(first.CtlID, 120);
    EXPECT_EQ(first.hwndItem, grid);
    RECT client;
    GetClientRect(grid, &client);
    EXPECT_EQ(first.rcItem.right, client.right);
    EXPECT_EQ(first.rcItem.bottom, client.bottom);

    g_dlgLog.clear();
    automation::ClickClient(grid, 30, 12);
    Drain();
    // Draw actions and commands go into one list so that their order relative to each other is
    // checked. The ODA_ values are small flags and cannot be mistaken for WM_COMMAND.
    std::vector<std::pair<UINT, UINT>> seen;
    // Starts outside the button, so a click whose command never arrives fails the position checks.
    POINT click{-1, -1};
    for (const DlgRecord& r : g_dlgLog) {
        if (r.message == WM_DRAWITEM)
            seen.emplace_back(r.draw.itemAction, r.draw.itemState);
        if (r.message == WM_COMMAND && r.wParam == 120) {
            seen.emplace_back(WM_COMMAND, HIWORD(static_cast<DWORD>(r.lParam)));
            click = r.clickPoint;
        }
    }
    // Pressing selects, releasing deselects, then the command is sent, and the repaint comes last
    // because the procedure invalidates the button while handling that command.
    const std::vector<std::pair<UINT, UINT>> expected = {
        {ODA_SELECT, ODS_SELECTED}, {ODA_SELECT, 0}, {WM_COMMAND, BN_CLICKED}, {ODA_DRAWENTIRE, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(click.x, 30);
    EXPECT_EQ(click.y, 12);
    DestroyWindow(d);
}

// The focus shows once the keyboard moves about a dialog, not after a
// click: Qt's focus frames, and the frame of an owner-drawn control, which
// draws none itself.
TEST_F(DialogTest, FocusShowsOnceTheKeyboardMovesAbout) {
    HWND d = CreateDialog(nullptr, "GridDlg", owner_, &CALLBACK_Size);
    ASSERT_NE(d, nullptr);
    Drain();
    HWND grid = GetDlgItem(d, 120);
    // The reference colour of the corner, where a focus frame would be drawn, taken before the
    // button has the focus.
    const std::uint32_t plain = qtbackend::testing::ShownPixel(grid, 0, 0);
    automation::ClickClient(grid, 30, 12);
    Drain();
    ASSERT_EQ(GetFocus(), grid);
    EXPECT_FALSE(qtbackend::testing::FocusCueShown());
    EXPECT_EQ(qtbackend::testing::ShownPixel(grid, 0, 0), plain);
    automation::SendKey(VK_TAB);
    Drain();
    ASSERT_EQ(GetFocus(), GetDlgItem(d, IDOK));
    EXPECT_TRUE(qtbackend::testing::FocusCueShown());
    EXPECT_EQ(qtbackend::testing::ShownPixel(grid, 0, 0), plain);
    // The same click as before, but the keyboard has been used in between, so the frame now
    // appears. The pixel inside the button must stay as it was, since only the frame is added.
    automation::ClickClient(grid, 30, 12);
    Drain();
    ASSERT_EQ(GetFocus(), grid);
    EXPECT_NE(qtbackend::testing::ShownPixel(grid, 0, 0), plain);
    EXPECT_EQ(qtbackend::testing::ShownPixel(grid, 30, 12), plain);
    DestroyWindow(d);
}

// A procedure that takes every command and checks nothing itself.
BOOL CALLBACK_Passive(HWND d, UINT m, WPARAM w, LPARAM l) {
    // Neither Ok nor Cancel ends a dialog that uses this procedure, so it suits modeless dialogs
    // that the test destroys itself.
    g_dlgLog.push_back(DlgRecord{d, m, w, l, {}, {0, 0}});
    return m == WM_INITDIALOG || m == WM_COMMAND;
}

// Radio buttons that are not automatic change only through the calls;
// automatic check boxes toggle themselves. Both tell the dialog with
// BN_CLICKED in the high word of lParam, from a click and from the keyboard.
TEST_F(DialogTest, OnlyAutomaticButtonsCheckThemselves) {
    HWND d = CreateDialog(nullptr, "SizeDlg", owner_, &CALLBACK_Passive);
    ASSERT_NE(d, nullptr);
    CheckRadioButton(d, 110, 112, 111);
    EXPECT_EQ(IsDlgButtonChecked(d, 110), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 111), 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 112), 0);
    Drain();
    g_dlgLog.clear();
    RECT r;
    GetClientRect(GetDlgItem(d, 110), &r);
    // The click is near the left edge at half height. The height measured on 110 also serves for
    // 102, as both are 12 units high in the template.
    automation::ClickClient(GetDlgItem(d, 110), 2, static_cast<SHORT>(r.bottom / 2));
    automation::ClickClient(GetDlgItem(d, 102), 2, static_cast<SHORT>(r.bottom / 2));
    Drain();
    SetFocus(GetDlgItem(d, 112));
    automation::SendKey(VK_SPACE);
    Drain();
    std::vector<std::pair<WPARAM, WORD>> commands;
    for (const DlgRecord& c : g_dlgLog) {
        if (c.message == WM_COMMAND)
            commands.emplace_back(c.wParam, HIWORD(static_cast<DWORD>(c.lParam)));
    }
    const std::vector<std::pair<WPARAM, WORD>> expected = {
        {110, BN_CLICKED}, {102, BN_CLICKED}, {112, BN_CLICKED}};
    EXPECT_EQ(commands, expected);
    // 110 was clicked and 112 got the space bar, yet 111 keeps the mark set at the start. Only the
    // automatic check box 102 has changed.
    EXPECT_EQ(IsDlgButtonChecked(d, 110), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 111), 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 112), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 102), 1);
    CheckDlgButton(d, 102, 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 102), 0);
    DestroyWindow(d);
}

BOOL CALLBACK_Outer(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m == WM_COMMAND && w == IDOK) {
        // A second modal loop inside the first.
        const SHORT inner = DialogBox(nullptr, "SizeDlg", d, &CALLBACK_Size);
        // Adding 1000 shows that the inner result travelled through the outer dialog: the inner
        // field holds 7, so the outer call returns 1007.
        EndDialog(d, static_cast<SHORT>(inner + 1000));
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, ModalLoopsNestTwoDeep) {
    int depth = 0;
    bool outerDisabled = false;
    HWND outer = nullptr;
    automation::OnDialog([&](HWND d, const std::string&) {
        ++depth;
        // The handler runs once for each dialog. The first time it clicks Ok in the outer dialog,
        // which opens the inner one and leads to the second call, so the outer handle must be
        // stored before that click.
        if (depth == 1) {
            outer = d;
            automation::ClickButton(d, IDOK);
        } else {
            outerDisabled = !IsWindowEnabled(outer) && !IsWindowEnabled(owner_);
            SetDlgItemText(d, 100, "7");
            automation::ClickButton(d, IDOK);
        }
    });
    EXPECT_EQ(DialogBox(nullptr, "GridDlg", owner_, &CALLBACK_Outer), 1007);
    EXPECT_EQ(depth, 2);
    EXPECT_TRUE(outerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(outer));
}

TEST_F(DialogTest, CloseBoxOfADialogReachesItsProcedure) {
    automation::OnDialog([&](HWND d, const std::string&) { automation::ClickCloseBox(d); });
    EXPECT_EQ(DialogBox(nullptr, "SizeDlg", owner_, &CALLBACK_Size), 0);
    // The result 0 alone would not tell the close box from Escape, which arrives as IDCANCEL, so
    // WM_CLOSE itself is counted.
    int closes = 0;
    for (const DlgRecord& r : g_dlgLog)
        closes += r.message == WM_CLOSE ? 1 : 0;
    EXPECT_EQ(closes, 1);
}

const resources::DialogItem kProgressItems[] = {
    {"STATIC", "0 %", 200, SS_LEFT, 8, 8, 60, 10},
    {"BUTTON", "Cancel", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 24, 40, 14},
};
const resources::Dialog kProgress{
    WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 80, 44, "Progress", kProgressItems,
    std::size(kProgressItems)};
const bool kProgressRegistered = resources::RegisterDialog("ProgressDlg", &kProgress);
// Set by ProgressProc and watched by the pump as its stop signal, so a test that reads it has to
// reset it first.
bool g_cancelled = false;

// The dialog is modeless, so it is removed with DestroyWindow and not EndDialog, and the procedure
// has to restore the owner itself.
BOOL ProgressProc(HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && w == IDCANCEL) {
        // The order matters: a disabled window cannot take the focus, so the owner is enabled
        // first, and GetParent needs the dialog to exist still, so destroying it comes last.
        EnableWindow(GetParent(d), TRUE);
        SetFocus(GetParent(d));
        g_cancelled = true;
        DestroyWindow(d);
        return TRUE;
    }
    return FALSE;
}

// A long operation that pumps the queue itself, once per step, while a
// modeless dialog offers Cancel.
TEST_F(DialogTest, ModelessDialogInAPeekMessagePumpTakesEscape) {
    ASSERT_TRUE(kProgressRegistered);
    g_cancelled = false;
    std::string seen;
    // The handler expects the owner to be disabled, which happens only after CreateDialog has
    // returned, so it must be run by the pump below and not during creation.
    automation::OnDialog([&](HWND d, const std::string& name) {
        seen = name;
        EXPECT_FALSE(IsWindowEnabled(owner_));
        // The focus given to the dialog is passed on to its only tab stop.
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
        automation::SendKey(VK_ESCAPE);
    });
    HWND d = CreateDialog(nullptr, "ProgressDlg", owner_, &ProgressProc);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetParent(d), owner_);
    SetFocus(d);
    // A modeless dialog leaves its owner enabled, so the test disables it by hand to get the
    // effect of a modal one.
    EnableWindow(owner_, FALSE);
    int steps = 0;
    // The limit of 1000 keeps a cancel that never arrives from hanging the run; the check for
    // fewer than 10 steps shows that it came promptly.
    for (; steps < 1000 && !g_cancelled; ++steps) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessage turns Escape into the IDCANCEL command. Once the dialog is cancelled
            // or gone, the tests before it short-circuit, so its handle is no longer used and the
            // remaining messages are dispatched as usual.
            if (g_cancelled || !IsWindow(d) || !IsDialogMessage(d, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    EXPECT_TRUE(g_cancelled);
    EXPECT_LT(steps, 10);
    EXPECT_EQ(seen, "ProgressDlg");
    EXPECT_FALSE(IsWindow(d));
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetFocus(), owner_);
}

// Destroying the active dialog that holds the focus hands both to its owner,
// the focus only when the owner is enabled.
TEST_F(DialogTest, DestroyedModelessDialogHandsTheFocusToItsOwner) {
    ASSERT_TRUE(kProgressRegistered);
    for (bool enabled : {true, false}) {
        HWND d = CreateDialog(nullptr, "ProgressDlg", owner_, &ProgressProc);
        ASSERT_NE(d, nullptr);
        SetFocus(d);
        EXPECT_EQ(GetActiveWindow(), d);
        EnableWindow(owner_, enabled ? TRUE : FALSE);
        DestroyWindow(d);
        EXPECT_EQ(GetActiveWindow(), owner_);
        // The owner becomes active in both passes, but while it is disabled nobody has the focus.
        EXPECT_EQ(GetFocus(), enabled ? owner_ : nullptr) << enabled;
        // Leaves the owner enabled for the next pass and for the teardown.
        EnableWindow(owner_, TRUE);
    }
}

}  // namespace

namespace {

// Returns at most 63 characters. The buffer starts zeroed, so a call that writes nothing gives an
// empty string.
std::string FieldText(HWND d, SHORT id) {
    char text[64] = {};
    GetDlgItemText(d, id, text, static_cast<SHORT>(sizeof text));
    return text;
}

struct EditKey {
    WORD key;
    bool ctrl;
    bool shift;
    const char* typed;  // typed after the key; null for nothing
    const char* text;   // the field's text afterwards
};

// An edit field takes the keys of any desktop field: selecting with Shift
// and Ctrl+A, copying, cutting and pasting (also by Ctrl+Insert, Shift+Delete
// and Shift+Insert), and undoing its last edit with Ctrl+Z; every change
// reaches the dialog as EN_CHANGE.
TEST_F(DialogTest, EditFieldTakesTheUsualKeys) {
    // The steps build on one another: each starts from the text, selection, clipboard and caret
    // the previous one left, beginning with the "64" typed before the loop. Inserting or
    // reordering a row changes what the later rows expect.
    const EditKey kKeys[] = {
        {'A', true, false, nullptr, "64"},         // select all
        {'X', true, false, nullptr, ""},           // cut
        {'V', true, false, nullptr, "64"},         // paste
        {'V', true, false, nullptr, "6464"},       // paste again, at the caret
        {'Z', true, false, nullptr, "64"},         // undo the paste
        {VK_END, false, false, nullptr, "64"},
        {VK_HOME, false, true, "1", "1"},          // Shift+Home selects all; "1" replaces it
        {VK_LEFT, false, true, nullptr, "1"},      // Shift+Left selects the "1"
        {VK_DELETE, false, true, nullptr, ""},     // Shift+Delete cuts it
        {VK_INSERT, false, true, nullptr, "1"},    // Shift+Insert pastes it
        {VK_HOME, false, false, nullptr, "1"},
        {VK_END, false, true, nullptr, "1"},       // Shift+End selects to the end
        {VK_INSERT, true, false, nullptr, "1"},    // Ctrl+Insert copies
        {VK_END, false, false, nullptr, "1"},
        {'V', true, false, nullptr, "11"},
    };
    std::vector<std::string> seen;
    int changes = 0;
    automation::OnDialog([&](HWND d, const std::string&) {
        Type("64");
        for (const EditKey& k : kKeys) {
            automation::SendKey(k.key, k.ctrl, k.shift);
            if (k.typed)
                Type(k.typed);
            // The key and the text typed after it must both be processed before the field is read,
            // or the step would record the previous state.
            automation::ProcessPending();
            seen.push_back(FieldText(d, 100));
        }
        automation::ClickButton(d, IDCANCEL);
    });
    DialogBox(nullptr, "SizeDlg", owner_, &CALLBACK_Size);
    std::vector<std::string> expected;
    for (const EditKey& k : kKeys)
        expected.push_back(k.text);
    EXPECT_EQ(seen, expected);
    for (const DlgRecord& r : g_dlgLog) {
        changes += (r.message == WM_COMMAND && r.wParam == 100 &&
                    HIWORD(static_cast<DWORD>(r.lParam)) == EN_CHANGE)
                       ? 1
                       : 0;
    }
    // The two typed first, then the eight steps above that changed the text.
    EXPECT_EQ(changes, 2 + 8);
}

}  // namespace
