// Message boxes, cursors, help and session end, driven
// through the automation interface on the offscreen platform.

#include "platform/qt/qt_help_window.h"
#include "platform/qt/testing/real_input.h"
#include "platform/qt/testing/widget_probe.h"
#include "platform/testing/automation.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Starts the runtime once for the whole test program, since gtest runs an environment's SetUp
// before the first test. The name and the argument array are static, so pointers to them stay
// valid after SetUp returns.
class RuntimeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static char name[] = "modal_test";
        static char* argv[] = {name, nullptr};
        automation::InitRuntime(1, argv);
    }
};
// Registered while statics are initialised, so it is in place before the tests run. gtest takes
// ownership of the object, so it must not be deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// Answers to WM_QUERYENDSESSION per window (default handling for the others),
// and the WM_ENDSESSION each got.
std::map<HWND, LRESULT> g_queryAnswer;
// The -1 keeps "never told" apart from FALSE, which is 0 and means the window was told that the
// session goes on.
std::map<HWND, int> g_endSession;  // -1: none, else wParam

// A window without an entry in g_queryAnswer answers as DefWindowProc does, so a test adds an
// entry just for the window that is to refuse.
LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYENDSESSION: {
            auto it = g_queryAnswer.find(window);
            return it == g_queryAnswer.end() ? DefWindowProc(window, message, wParam, lParam)
                                             : it->second;
        }
        case WM_ENDSESSION:
            g_endSession[window] = wParam;
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

class ModalTest : public ::testing::Test {
  protected:
    // The class is registered again for each test after the Reset, and the maps are emptied
    // because they are global and would carry handles over from the test before. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        automation::Reset();
        g_queryAnswer.clear();
        g_endSession.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        // A class background may be a system colour number plus one in place of a brush handle;
        // the one keeps colour number 0 from reading as no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "ModalTestFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { automation::Reset(); }

    // Returns null when creation fails, so callers assert on it first. Each frame is marked -1 in
    // g_endSession, which lets the session test tell a window that got no WM_ENDSESSION from one
    // that got FALSE.
    HWND MakeFrame() {
        HWND w = CreateWindow("ModalTestFrame", "Frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        if (w) {
            ShowWindow(w, SW_SHOWNORMAL);
            g_endSession[w] = -1;
        }
        return w;
    }
};

// The style of a box, the button the handler claims was pressed, and what MessageBox must then
// return. The last two differ where the box lacks that button.
struct BoxCase {
    UINT style;
    SHORT pressed;
    SHORT expected;
};

class MessageBoxAnswer : public ModalTest, public ::testing::WithParamInterface<BoxCase> {};

// The handler answers in place of a user, so no real box waits for input. The log must hold the
// call just as it was made: owner, both lines of text, caption and the unchanged style bits.
TEST_P(MessageBoxAnswer, ReturnsTheButtonPressed) {
    const BoxCase c = GetParam();
    HWND frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    automation::OnMessageBox([&](const automation::MessageBoxCall&) { return c.pressed; });
    EXPECT_EQ(MessageBox(frame, "Line one\nLine two", "Pixmend", c.style), c.expected);
    ASSERT_EQ(automation::MessageBoxLog().size(), 1u);
    const automation::MessageBoxCall& call = automation::MessageBoxLog().front();
    EXPECT_EQ(call.owner, frame);
    EXPECT_EQ(call.text, "Line one\nLine two");
    EXPECT_EQ(call.caption, "Pixmend");
    EXPECT_EQ(call.style, c.style);
}

// A button the box does not have counts as Escape: Cancel where there is one,
// else OK for MB_OK and No for MB_YESNO.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxAnswer,
    ::testing::Values(BoxCase{MB_OK | MB_ICONINFORMATION, IDOK, IDOK},
                      BoxCase{MB_OK | MB_ICONEXCLAMATION, IDCANCEL, IDOK},
                      BoxCase{MB_OKCANCEL, IDOK, IDOK}, BoxCase{MB_OKCANCEL, IDCANCEL, IDCANCEL},
                      BoxCase{MB_OKCANCEL, IDYES, IDCANCEL}, BoxCase{MB_YESNO, IDYES, IDYES},
                      BoxCase{MB_YESNO, IDNO, IDNO}, BoxCase{MB_YESNO, IDCANCEL, IDNO},
                      BoxCase{MB_ICONQUESTION | MB_YESNOCANCEL, IDYES, IDYES},
                      BoxCase{MB_ICONQUESTION | MB_YESNOCANCEL, IDNO, IDNO},
                      BoxCase{MB_ICONQUESTION | MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
                      BoxCase{MB_ICONQUESTION | MB_YESNOCANCEL, IDOK, IDCANCEL}));

TEST_F(ModalTest, OwnerIsDisabledWhileTheBoxIsUp) {
    HWND frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    // Starts as TRUE so that the test also fails if the handler is never called.
    BOOL enabledDuring = TRUE;
    automation::OnMessageBox([&](const automation::MessageBoxCall&) {
        enabledDuring = IsWindowEnabled(frame);
        return IDOK;
    });
    EXPECT_EQ(MessageBox(frame, "Text", "Pixmend", MB_OK), IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(frame));
}

// A box must work with no window at all, as when start-up fails. MB_ICONSTOP names no buttons,
// which is the same as MB_OK because MB_OK is 0, so IDOK is the answer.
TEST_F(ModalTest, BoxWithoutOwnerBeforeAnyWindow) {
    automation::OnMessageBox([](const automation::MessageBoxCall&) { return IDOK; });
    EXPECT_EQ(MessageBox(nullptr, "Cannot create main window", "Pixmend", MB_ICONSTOP), IDOK);
    ASSERT_EQ(automation::MessageBoxLog().size(), 1u);
    EXPECT_EQ(automation::MessageBoxLog().front().owner, nullptr);
    EXPECT_EQ(automation::MessageBoxLog().front().style, MB_ICONSTOP);
}

// The outer handler opens the inner box while the frame is already disabled. The inner box must
// leave it as it found it; enabling it on the way out would let input into the frame under the
// outer box.
TEST_F(ModalTest, BoxInsideAnotherBoxKeepsTheOwnerDisabledUntilTheOuterEnds) {
    HWND frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    SHORT inner = 0;
    BOOL enabledAfterInner = TRUE;
    automation::OnMessageBox([&](const automation::MessageBoxCall& call) -> SHORT {
        if (call.text == "outer") {
            inner = MessageBox(frame, "inner", "Pixmend", MB_YESNO);
            enabledAfterInner = IsWindowEnabled(frame);
            return IDCANCEL;
        }
        return IDNO;
    });
    EXPECT_EQ(MessageBox(frame, "outer", "Pixmend", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(inner, IDNO);
    EXPECT_FALSE(enabledAfterInner);
    EXPECT_TRUE(IsWindowEnabled(frame));
    ASSERT_EQ(automation::MessageBoxLog().size(), 2u);
    // A call is logged before its handler runs, so the outer box is entry 0 although the inner one
    // finishes first.
    EXPECT_EQ(automation::MessageBoxLog()[1].text, "inner");
}

// Without a handler the real box waits for input; a quit message ends its
// loop, the box goes as Escape takes it and the quit is kept for the outer loop.
TEST_F(ModalTest, RealBoxEndsOnQuitAndKeepsTheQuit) {
    HWND frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    // Posted before the box opens, so the box's own loop is the one that meets the quit.
    PostQuitMessage(3);
    EXPECT_EQ(MessageBox(frame, "Do you want to save this bitmap?", "Pixmend",
                         MB_ICONQUESTION | MB_YESNOCANCEL),
              IDCANCEL);
    // The log takes only boxes answered by a handler, so a real box leaves it empty.
    EXPECT_TRUE(automation::MessageBoxLog().empty());
    EXPECT_TRUE(IsWindowEnabled(frame));
    MSG msg;
    bool quit = false;
    // The limit of 1000 messages keeps the test from hanging if messages keep coming and the quit
    // was lost.
    for (int i = 0; i < 1000 && !quit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 3);
        }
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(quit);
}

// A short text must not make the box so narrow that the title bar cuts its
// caption; once it closes, the owner is active with the focus back in it.
TEST_F(ModalTest, RealBoxKeepsRoomForItsCaptionAndGivesTheFocusBack) {
    HWND frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    // The focus must be in the frame beforehand, or its return at the end would prove nothing.
    ASSERT_EQ(GetFocus(), frame);
    qtbackend::testing::ActiveWindowInfo box;
    bool seen = false;
    // MessageBox does not return until the box closes, so the hook has to act from inside its
    // loop. It waits until the active window carries the box's caption, records its measurements
    // and types one Enter; the seen flag stops a second Enter from reaching the frame.
    automation::SetIdleHook([&]() {
        if (!seen && qtbackend::testing::ActiveWindow(&box) && box.title == "Pixmend") {
            seen = true;
            qtbackend::testing::TypeRealKey(VK_RETURN);
        }
        return !seen;
    });
    EXPECT_EQ(MessageBox(frame, "Writing error", "Pixmend", MB_ICONEXCLAMATION), IDOK);
    ASSERT_TRUE(seen);
    // Title-bar buttons take about a hundred pixels beside the caption.
    EXPECT_GE(box.titleRoom, 100);
    // Lets the activation and focus changes that follow the closing arrive before they are read.
    automation::ProcessPending();
    qtbackend::testing::ActiveWindowInfo after;
    ASSERT_TRUE(qtbackend::testing::ActiveWindow(&after));
    EXPECT_EQ(after.title, "Frame");
    EXPECT_EQ(GetFocus(), frame);
    // Qt dropped the focus of the disabled frame: it is back too.
    EXPECT_EQ(qtbackend::testing::QtFocusWindow(), frame);
}

// SetCursor returns the cursor it replaces, so each call checks the one before: arrow to wait
// gives arrow, and back again gives wait. An unknown number or name loads as null.
TEST_F(ModalTest, CursorShapes) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_NE(LoadCursor(nullptr, IDC_IBEAM), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_CROSS), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "NoSuchCursor"), nullptr);

    // After the Reset in SetUp the arrow is the current cursor, which the first SetCursor below
    // relies on.
    EXPECT_EQ(automation::CurrentCursor(), IDC_ARROW);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(automation::CurrentCursor(), IDC_WAIT);
    // A handle that is no cursor changes nothing.
    HCURSOR__ foreign{};
    EXPECT_EQ(SetCursor(&foreign), wait);
    EXPECT_EQ(automation::CurrentCursor(), IDC_WAIT);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(automation::CurrentCursor(), IDC_ARROW);
}

// Runs each test in a new, empty current folder, so a bare help file name can only match what the
// test itself wrote there.
class HelpTest : public ModalTest {
  protected:
    void SetUp() override {
        ModalTest::SetUp();
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/pixmend-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        // Leaves the folder before removing it, so the process is not left in a current folder
        // that no longer exists.
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        ModalTest::TearDown();
    }
    fs::path folder_;
    fs::path previous_;
};

// The file on disk is all lower case while the request mixes cases, so an exact match would fail
// on a case-sensitive file system. The text shown must be the rendered page: the words are there
// and the tags are not.
TEST_F(HelpTest, ShowsTheFileFoundInAnyLetterCase) {
    std::ofstream(folder_ / "modaltest.hlp")
        << "<html><body><h1>Contents</h1><p>Open a bitmap.</p></body></html>";
    EXPECT_TRUE(WinHelp(nullptr, "ModalTest.HLP", HELP_CONTENTS, 0));
    ASSERT_EQ(automation::HelpLog().size(), 1u);
    const automation::HelpCall& call = automation::HelpLog().front();
    EXPECT_EQ(call.requested, "ModalTest.HLP");
    // The expected path is made canonical because the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(fs::path(call.shownPath), fs::canonical(folder_ / "modaltest.hlp"));
    EXPECT_NE(call.shownText.find("Open a bitmap."), std::string::npos);
    EXPECT_EQ(call.shownText.find("<p>"), std::string::npos);
    EXPECT_TRUE(qtbackend::HelpWindowVisible());
    EXPECT_TRUE(WinHelp(nullptr, "ModalTest.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(qtbackend::HelpWindowVisible());
}

// On the offscreen screen of 800 pixels the 560-pixel help window has room
// on one side of a frame 200 pixels wide: it opens there, level with its top.
TEST_F(HelpTest, OpensBesideItsOwnerAndEscapeCloses) {
    std::ofstream(folder_ / "modaltest.hlp") << "<p>Contents</p>";
    // A frame at 0 covers 0 to 200 and leaves 600 pixels on its right; one at 600 leaves 600 on
    // its left. Either space holds the 560-pixel window, while the other side has none.
    const struct {
        SHORT frameX;
        bool right;
    } kCases[] = {{0, true}, {600, false}};
    for (const auto& c : kCases) {
        HWND frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        MoveWindow(frame, c.frameX, 30, 200, 150, TRUE);
        automation::ProcessPending();
        // Measured before the help opens, because the help window is the active one afterwards.
        // The checks use these measured edges and not the numbers given to MoveWindow.
        qtbackend::testing::ActiveWindowInfo owner;
        ASSERT_TRUE(qtbackend::testing::ActiveWindow(&owner));
        ASSERT_TRUE(WinHelp(frame, "ModalTest.HLP", HELP_CONTENTS, 0));
        automation::ProcessPending();
        qtbackend::testing::ActiveWindowInfo help;
        ASSERT_TRUE(qtbackend::testing::ActiveWindow(&help));
        EXPECT_EQ(help.title, "ModalTest Help");
        if (c.right) {
            EXPECT_EQ(help.x, owner.x + owner.width);
        } else {
            EXPECT_EQ(help.x + help.width, owner.x);
        }
        EXPECT_EQ(help.y, owner.y);
        ASSERT_TRUE(qtbackend::testing::TypeRealKey(VK_ESCAPE));
        automation::ProcessPending();
        EXPECT_FALSE(qtbackend::HelpWindowVisible());
        qtbackend::testing::ActiveWindowInfo after;
        ASSERT_TRUE(qtbackend::testing::ActiveWindow(&after));
        EXPECT_EQ(after.title, "Frame");
        // Removes this frame so that the next case starts with its own frame alone.
        DestroyWindow(frame);
    }
}

// WinHelp still succeeds when the file is missing: the help window shows a message naming the
// file, and the logged path is empty.
TEST_F(HelpTest, MissingFileGetsTheWindowsOwnMessage) {
    EXPECT_TRUE(WinHelp(nullptr, "NoSuchFile.HLP", HELP_CONTENTS, 0));
    ASSERT_EQ(automation::HelpLog().size(), 1u);
    const automation::HelpCall& call = automation::HelpLog().front();
    EXPECT_TRUE(call.shownPath.empty());
    EXPECT_NE(call.shownText.find("NoSuchFile.HLP"), std::string::npos);
    EXPECT_NE(call.shownText.find("could not be found"), std::string::npos);
}

TEST_F(ModalTest, SessionEndsOnlyWhenEveryWindowAgrees) {
    HWND first = MakeFrame();
    HWND second = MakeFrame();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    EXPECT_TRUE(automation::RequestEndSession());
    EXPECT_EQ(g_endSession[first], TRUE);
    EXPECT_EQ(g_endSession[second], TRUE);

    // Clears the marks of the first, agreed ending, so that a TRUE left from it cannot be taken
    // for an answer to the second request.
    g_endSession[first] = g_endSession[second] = -1;
    // Only the second window refuses; the first has no entry and agrees through the default
    // handling, as the request above showed.
    g_queryAnswer[second] = 0;
    EXPECT_FALSE(automation::RequestEndSession());
    // The refusing window was asked, so it hears that the session goes on;
    // the other one was either asked and told the same, or not asked at all.
    EXPECT_EQ(g_endSession[second], FALSE);
    EXPECT_NE(g_endSession[first], TRUE);
}

}  // namespace
