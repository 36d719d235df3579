/*
 * Exercises the window manager: creation and destruction order, window words, the message queue,
 * sizing, scroll ranges, focus, text and coordinates. Tests create windows of the recording class,
 * clear the log, perform an operation and compare what was logged or what the query functions
 * return. Sent messages are in the log as soon as the call returns, while posted messages and
 * paints need Drain or an explicit GetMessage loop. Where a test must act inside a message, it
 * installs a handler.
 */
#include "recorder.h"

#include <cstdint>

using namespace testing_user;

namespace {

using WindowTest = UserTest;

// Global because the handler that fills it captures nothing.
void* g_seenParam = nullptr;

TEST_F(WindowTest, CreationSendsMessagesInClassicOrderWithTheParameter) {
    int token = 0;
    Handler() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_CREATE) {
            // lParam carries the address in 32 bits. Going through DWORD zero-extends it, so an
            // address with the top bit set does not gain set upper bits when widened.
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(
                static_cast<std::uintptr_t>(static_cast<DWORD>(l)));
            g_seenParam = cs->lpCreateParams;
        }
        return false;
    };
    HWND frame = Frame(nullptr, &token);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_seenParam, &token);
    const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE,
                                        WM_CREATE,        WM_SIZE,     WM_MOVE};
    EXPECT_EQ(Messages(frame), expected);
    EXPECT_FALSE(IsWindowVisible(frame));

    Log().clear();
    HWND child = Child(frame);
    ASSERT_NE(child, nullptr);
    // Unlike the overlapped frame, a child is not asked for its size limits, so WM_GETMINMAXINFO
    // is absent.
    const std::vector<UINT> childExpected = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                                             WM_MOVE};
    EXPECT_EQ(Messages(child), childExpected);
    EXPECT_EQ(GetParent(child), frame);
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndLeavesStaleHandles) {
    HWND frame = Frame();
    HWND child = Child(frame);
    HWND grandChild = Child(child, 50, 50, 8);
    ASSERT_NE(grandChild, nullptr);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(frame));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Record& r : Log())
        seen.emplace_back(r.hwnd, r.message);
    // WM_DESTROY goes down the tree from the parent, and WM_NCDESTROY comes back up from the
    // innermost child.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {frame, WM_DESTROY},        {child, WM_DESTROY},   {grandChild, WM_DESTROY},
        {grandChild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {frame, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {frame, child, grandChild}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetWindowWord(h, 0), 0u);
        // Starts at ones so that the zero expected below proves GetClientRect wrote to it even for
        // a dead handle.
        RECT r{1, 1, 1, 1};
        GetClientRect(h, &r);
        EXPECT_EQ(r.right, 0);
        EXPECT_FALSE(DestroyWindow(h));
    }
}

TEST_F(WindowTest, WindowWordsCountClassicBytes) {
    HWND frame = Frame();
    EXPECT_EQ(GetWindowWord(frame, 0), 0u);
    // Far wider than 16 bits, so reading it back shows that a slot counted as two bytes stores a
    // whole WORD_PTR.
    const WORD_PTR big = static_cast<WORD_PTR>(0x123456789ABCull);
    EXPECT_EQ(SetWindowWord(frame, 0, big), 0u);
    EXPECT_EQ(GetWindowWord(frame, 0), big);
    EXPECT_EQ(SetWindowWord(frame, 2, 1), 0u);  // cbWndExtra 2: one word only
    // The write at index 2 was out of range and stored nothing; negative indexes likewise read as
    // 0.
    EXPECT_EQ(GetWindowWord(frame, 2), 0u);
    EXPECT_EQ(GetWindowWord(frame, -2), 0u);
}

TEST_F(WindowTest, SecondRegistrationOfAClassFails) {
    WNDCLASS wc{};
    // SetUp has already registered this name, so the call returns 0.
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "Recorder";
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowTest, SendMessageIsReentrant) {
    HWND frame = Frame();
    std::vector<int> order;
    Handler() = [&order](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* result) {
        if (m != WM_USER)
            return false;
        order.push_back(w);
        if (w < 3) {
            // Sends from inside the procedure, so the inner call finishes before the outer one
            // goes on. Values 1, 2, 3 are noted on the way in; 3 returns 30, noted as 130, then 2
            // returns 20, noted as 120, and the outermost call returns 10.
            const LRESULT inner = SendMessage(h, WM_USER, static_cast<WPARAM>(w + 1), 0);
            order.push_back(static_cast<int>(100 + inner));
        }
        *result = static_cast<LRESULT>(w * 10);
        return true;
    };
    EXPECT_EQ(SendMessage(frame, WM_USER, 1, 0), 10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 130, 120}));
}

TEST_F(WindowTest, PaintComesOnlyAfterPostedMessages) {
    HWND frame = Frame();
    ShowWindow(frame, SW_SHOWNORMAL);
    Drain();
    PostMessage(frame, WM_USER, 1, 0);
    PostMessage(frame, WM_USER, 2, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    DispatchMessage(&msg);
    // Invalidated while the second posted message is still waiting, which must nevertheless be
    // fetched first.
    InvalidateRect(frame, nullptr, TRUE);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 2);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, frame);
    DispatchMessage(&msg);  // the default handling validates
    // Had the window stayed invalid, another WM_PAINT would show up here.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowTest, QuitEndsGetMessageWithItsCode) {
    PostQuitMessage(5);
    MSG msg;
    // FALSE is what ends a message loop, yet msg is still filled in and carries the exit code in
    // wParam.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5);
}

TEST_F(WindowTest, MoveWindowSendsSizeAtOnce) {
    HWND frame = Frame();
    HWND child = Child(frame);
    Log().clear();
    MoveWindow(child, -1, -1, 302, 202, TRUE);
    // There is no Drain in between: WM_SIZE must have been sent before MoveWindow returned.
    ASSERT_EQ(Count(WM_SIZE, child), 1);
    RECT r;
    GetClientRect(child, &r);
    const SHORT bar = GetSystemMetrics(SM_CXVSCROLL);
    // One-pixel border; both bars shown with the default range.
    EXPECT_EQ(r.right, 300 - bar);
    EXPECT_EQ(r.bottom, 200 - bar);
}

TEST_F(WindowTest, EmptyScrollRangeHidesTheBarAndGrowsTheClientArea) {
    HWND frame = Frame();
    HWND child = Child(frame, 202, 152);
    RECT before;
    GetClientRect(child, &before);
    Log().clear();
    SetScrollRange(child, SB_VERT, 0, 0, FALSE);
    RECT after;
    GetClientRect(child, &after);
    // Hiding the vertical bar gives its width back to the client and leaves the height alone.
    EXPECT_EQ(after.right - before.right, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(after.bottom, before.bottom);
    ASSERT_EQ(Count(WM_SIZE, child), 1);
    // Reads the last logged message as the WM_SIZE; its low word is the new client width.
    EXPECT_EQ(LOWORD(static_cast<DWORD>(Log().back().lParam)), after.right);
    SetScrollRange(child, SB_HORZ, 0, 0, FALSE);
    GetClientRect(child, &after);
    // With both bars gone only the border is left: 202 - 2 and 152 - 2.
    EXPECT_EQ(after.right, 200);
    EXPECT_EQ(after.bottom, 150);
    SetScrollRange(child, SB_HORZ, 0, 9, FALSE);
    SetScrollPos(child, SB_HORZ, 12, TRUE);
    // Position 12 lies beyond the range 0..9 and is clamped to its end.
    EXPECT_EQ(GetScrollPos(child, SB_HORZ), 9);
    SHORT lo = -1, hi = -1;
    GetScrollRange(child, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 9);
}

TEST_F(WindowTest, FocusChangesSendKillAndSetFocus) {
    HWND frame = Frame();
    HWND a = Child(frame, 50, 50, 1);
    HWND b = Child(frame, 50, 50, 2);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Record& r : Log()) {
        if (r.message == WM_KILLFOCUS || r.message == WM_SETFOCUS)
            seen.emplace_back(r.hwnd, r.message);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    DestroyWindow(b);
    // Destroying the focused window leaves no focus; it does not pass to the sibling or the
    // parent.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, TextAndEnabledState) {
    HWND frame = Frame();
    SetWindowText(frame, "Pixmend : A.BMP");
    char buf[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after "Pixmend" and
    // the count leaves out the terminator.
    EXPECT_EQ(GetWindowText(frame, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Pixmend");
    EXPECT_EQ(automation::WindowText(frame), "Pixmend : A.BMP");
    // The result tells whether the window was disabled before the call: FALSE here, TRUE when it
    // is enabled again below.
    EXPECT_FALSE(EnableWindow(frame, FALSE));
    EXPECT_FALSE(IsWindowEnabled(frame));
    Log().clear();
    automation::ClickCloseBox(frame);
    Drain();
    // A disabled window ignores its close box, so no WM_CLOSE is logged.
    EXPECT_EQ(Count(WM_CLOSE), 0);
    EXPECT_TRUE(EnableWindow(frame, TRUE));
    automation::ClickCloseBox(frame);
    Drain();
    EXPECT_EQ(Count(WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(frame));  // the default handling destroys it
}

TEST_F(WindowTest, MinimumTrackSizeReachesTheRealWindow) {
    // Installed before Frame because WM_GETMINMAXINFO is already sent during creation.
    Handler() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_GETMINMAXINFO) {
            auto* info =
                reinterpret_cast<MINMAXINFO*>(static_cast<std::uintptr_t>(static_cast<DWORD>(l)));
            info->ptMinTrackSize.x = 300;
            info->ptMinTrackSize.y = 200;
        }
        return false;
    };
    HWND frame = Frame();
    ShowWindow(frame, SW_SHOWNORMAL);
    Drain();
    // Asks for less than the minimum of 300 x 200 set by the handler; the window must not get that
    // small.
    automation::ResizeWindow(frame, 100, 100);
    Drain();
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_GE(r.right - r.left, 300);
    EXPECT_GE(r.bottom - r.top, 200);
}

TEST_F(WindowTest, UserResizeRunsTheSizeHandlerBeforeThePaint) {
    HWND frame = Frame();
    ShowWindow(frame, SW_SHOWNORMAL);
    Drain();
    Log().clear();
    automation::ResizeWindow(frame, 420, 310);
    Drain();
    const std::vector<UINT> got = Messages(frame);
    std::vector<UINT> sizeAndPaint;
    for (UINT m : got) {
        if (m == WM_SIZE || m == WM_PAINT)
            sizeAndPaint.push_back(m);
    }
    // Exactly one of each: the resize must not cause a second WM_SIZE or an early paint at the old
    // size.
    EXPECT_EQ(sizeAndPaint, (std::vector<UINT>{WM_SIZE, WM_PAINT}));
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right - r.left, 420);
    EXPECT_EQ(r.bottom - r.top, 310);
    GetClientRect(frame, &r);
    for (const Record& rec : Log()) {
        if (rec.message == WM_SIZE) {
            // WM_SIZE reports the client size, width in the low word and height in the high word,
            // not the outer 420 x 310.
            EXPECT_EQ(LOWORD(static_cast<DWORD>(rec.lParam)), r.right);
            EXPECT_EQ(HIWORD(static_cast<DWORD>(rec.lParam)), r.bottom);
        }
    }
}

TEST_F(WindowTest, CoordinatesOfAChildMapToTheScreenAndBack) {
    HWND frame = Frame();
    HWND child = Child(frame, 100, 80);
    MoveWindow(child, 30, 20, 100, 80, TRUE);
    ShowWindow(frame, SW_SHOWNORMAL);
    Drain();
    POINT p{5, 6};
    ClientToScreen(child, &p);
    RECT outer;
    GetWindowRect(child, &outer);
    EXPECT_EQ(p.x, outer.left + 1 + 5);  // inside the one-pixel border
    EXPECT_EQ(p.y, outer.top + 1 + 6);
    // Converts the same point back in place, so it must return to its starting values.
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    POINT q{0, 0};
    ClientToScreen(frame, &q);
    // MoveWindow places the child's outer corner relative to the frame's client origin, so the
    // offsets are 30 and 20 with no border added.
    EXPECT_EQ(outer.left, q.x + 30);
    EXPECT_EQ(outer.top, q.y + 20);
}

}  // namespace
