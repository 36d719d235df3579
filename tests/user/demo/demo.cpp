// A small program on the window system: a frame with a menu, a scrolling
// child that paints a checker board, and a dialog that sets the cell size.
// With "--script" on the command line it drives itself with real key events
// (menu by keyboard, typed dialog input, a resize) and closes after 9 s.
#include "platform/automation.h"
#include "platform/qt/testing/real_input.h"
#include "platform/resources.h"
#include "platform/win16.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

// Used by both the menu item and the accelerator, so either way the frame receives the same
// WM_COMMAND. The values must stay distinct, because FrameProc switches on them alone.
constexpr WORD kSettings = 1;
constexpr WORD kExit = 2;
constexpr WORD kRed = 10;
constexpr WORD kBlue = 11;

// A flat list of nested menus: MF_POPUP starts a submenu whose items follow, and MF_END marks the
// last item of its level. Exit ends File, Colour ends the bar and Blue ends Colour. An item added
// after one of these must take over the MF_END.
const resources::MenuItem kMenu[] = {
    {MF_POPUP, 0, "&File"},   {0, kSettings, "&Settings...\tF2"}, {MF_SEPARATOR, 0, nullptr},
    {MF_END, kExit, "E&xit"}, {MF_POPUP | MF_END, 0, "&Colour"},  {0, kRed, "&Red"},
    {MF_END, kBlue, "&Blue"},
};
// VK_F1 + 1 is F2. The "\tF2" in the menu text is only a label; this entry is what makes the key
// work.
const ACCEL kAccel[] = {{FVIRTKEY, static_cast<WORD>(VK_F1 + 1), kSettings}};
// The order is also the tab order. The label stands directly before the edit field so that its
// Alt+C mnemonic moves to that field. Id 100 is the one SettingsProc reads and writes.
const resources::DialogItem kItems[] = {
    {"STATIC", "&Cell size", -1, SS_LEFT | WS_GROUP, 8, 10, 40, 10},
    {"EDIT", "", 100, ES_RIGHT | WS_BORDER | WS_TABSTOP | WS_GROUP, 52, 8, 32, 12},
    {"BUTTON", "&Mirror", 101, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 92, 8, 48, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 24, 32, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 80, 32, 40, 14},
};
const resources::Dialog kDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                0,
                                0,
                                148,
                                54,
                                "Settings",
                                kItems,
                                std::size(kItems)};
// Runs during initialisation, before WinMain, and stands below the tables it registers. The chain
// stops at the first failure, and WinMain then returns 1 without making a window.
const bool kResources = resources::RegisterMenu("DemoMenu", kMenu, std::size(kMenu)) &&
                        resources::RegisterAccelerators("DemoAcc", kAccel, std::size(kAccel)) &&
                        resources::RegisterDialog("DemoDlg", &kDialog);

HWND g_frame = nullptr;
// Stays null until CreateWindow returns in WinMain. Messages arrive before that, which is why the
// window procedures test it.
HWND g_view = nullptr;
int g_cell = 16;
COLORREF g_colour = RGB(200, 40, 40);
// Scroll positions count steps of 16 pixels, whatever the cell size is.
SHORT g_hPos = 0;
SHORT g_vPos = 0;
// The extent in pixels, in both directions, from which SetRanges works out how far the view can
// scroll.
constexpr int kBoard = 1200;

// Ends with 1 when a new cell size was stored and with 0 on Cancel or close. FrameProc repaints
// only for 1.
BOOL SettingsProc(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
        case WM_INITDIALOG:
            SetDlgItemInt(d, 100, static_cast<UINT>(g_cell), FALSE);
            // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab
            // stop, the edit field. The script relies on this when it types the new size.
            return TRUE;
        case WM_COMMAND:
            if (w == IDOK) {
                BOOL ok = FALSE;
                const UINT v = GetDlgItemInt(d, 100, &ok, FALSE);
                // PaintView divides by the cell size, so zero must never be stored. Text that is
                // no number, or a value outside 2 to 200, keeps the dialog open and puts the focus
                // back in the field.
                if (!ok || v < 2 || v > 200) {
                    SetFocus(GetDlgItem(d, 100));
                    return TRUE;
                }
                g_cell = static_cast<int>(v);
                EndDialog(d, 1);
                return TRUE;
            }
            if (w == IDCANCEL) {
                EndDialog(d, 0);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(d, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

void SetRanges() {
    RECT r;
    GetClientRect(g_view, &r);
    // Counts the hidden part in steps of 16 pixels: a client width of 400 gives (1200 - 400) / 16
    // = 50. A view larger than the board gives a negative number, which is raised to 0 below.
    const int hMax = (kBoard - r.right) / 16;
    const int vMax = (kBoard - r.bottom) / 16;
    SetScrollRange(g_view, SB_HORZ, 0, static_cast<SHORT>(hMax > 0 ? hMax : 0), FALSE);
    SetScrollRange(g_view, SB_VERT, 0, static_cast<SHORT>(vMax > 0 ? vMax : 0), FALSE);
    // Read back after the ranges are set, because a smaller range can move the position, and
    // painting must agree with the scroll bars.
    g_hPos = GetScrollPos(g_view, SB_HORZ);
    g_vPos = GetScrollPos(g_view, SB_VERT);
}

// Works out the new position, limits it to the bar's range and moves the picture. Only
// SB_THUMBPOSITION uses `thumb`; codes not listed, such as those sent while the thumb is dragged,
// change nothing, so the view jumps when the thumb is let go.
void Scroll(int bar, WPARAM code, WORD thumb) {
    SHORT lo = 0, hi = 0;
    GetScrollRange(g_view, static_cast<SHORT>(bar), &lo, &hi);
    // A reference to the position of the bar in question, so the code below serves both
    // directions.
    SHORT& pos = bar == SB_HORZ ? g_hPos : g_vPos;
    int next = pos;
    switch (code) {
        case SB_LINEUP:
            next = pos - 1;
            break;
        case SB_LINEDOWN:
            next = pos + 1;
            break;
        case SB_PAGEUP:
            next = pos - 8;
            break;
        case SB_PAGEDOWN:
            next = pos + 8;
            break;
        case SB_THUMBPOSITION:
            next = thumb;
            break;
        case SB_TOP:
            next = lo;
            break;
        case SB_BOTTOM:
            next = hi;
            break;
        default:
            return;
    }
    if (next < lo)
        next = lo;
    if (next > hi)
        next = hi;
    // At the end of the range nothing moves, so nothing is redrawn.
    if (next == pos)
        return;
    // Moving forward shifts the picture back: from position 3 to 5 gives (3 - 5) * 16 = -32
    // pixels.
    const int delta = (pos - next) * 16;
    // Stored before ScrollWindow, because painting the uncovered strip reads this position.
    pos = static_cast<SHORT>(next);
    SetScrollPos(g_view, static_cast<SHORT>(bar), pos, TRUE);
    ScrollWindow(g_view, static_cast<SHORT>(bar == SB_HORZ ? delta : 0),
                 static_cast<SHORT>(bar == SB_VERT ? delta : 0), nullptr, nullptr);
}

void PaintView(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    const int ox = g_hPos * 16;
    const int oy = g_vPos * 16;
    HBRUSH on = CreateSolidBrush(g_colour);
    HBRUSH off = CreateSolidBrush(RGB(240, 240, 230));
    // The first cell touching the area to paint. With 28-pixel cells and a vertical position of 8
    // the offset is 128, so painting from the top starts at row 128 / 28 = 4, whose upper edge
    // lies at 4 * 28 - 128 = -16, just above the view.
    const int x0 = (ps.rcPaint.left + ox) / g_cell;
    const int y0 = (ps.rcPaint.top + oy) / g_cell;
    for (int cy = y0; cy * g_cell - oy < ps.rcPaint.bottom; ++cy) {
        for (int cx = x0; cx * g_cell - ox < ps.rcPaint.right; ++cx) {
            RECT cell{static_cast<SHORT>(cx * g_cell - ox), static_cast<SHORT>(cy * g_cell - oy),
                      static_cast<SHORT>((cx + 1) * g_cell - ox),
                      static_cast<SHORT>((cy + 1) * g_cell - oy)};
            // The colour follows the cell's place on the board, not on the screen, so the pattern
            // moves with the scrolling and neighbouring strips fit together.
            FillRect(dc, &cell, ((cx + cy) & 1) ? on : off);
        }
    }
    // Both brushes are made anew for each paint, so they must be deleted each time.
    DeleteObject(on);
    DeleteObject(off);
    EndPaint(h, &ps);
}

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE:
            // The view can be sized while it is still being created, when g_view is null; WinMain
            // calls SetRanges once afterwards for that case.
            if (g_view)
                SetRanges();
            return 0;
        case WM_HSCROLL:
            // The low word of the parameter carries the thumb position.
            Scroll(SB_HORZ, w, LOWORD(static_cast<DWORD>(l)));
            return 0;
        case WM_VSCROLL:
            Scroll(SB_VERT, w, LOWORD(static_cast<DWORD>(l)));
            return 0;
        case WM_KEYDOWN:
            // The keys go through the same Scroll as the bar, so they share its limits and step
            // sizes.
            if (w == VK_DOWN)
                Scroll(SB_VERT, SB_LINEDOWN, 0);
            if (w == VK_UP)
                Scroll(SB_VERT, SB_LINEUP, 0);
            if (w == VK_NEXT)
                Scroll(SB_VERT, SB_PAGEDOWN, 0);
            if (w == VK_PRIOR)
                Scroll(SB_VERT, SB_PAGEUP, 0);
            return 0;
        case WM_LBUTTONDOWN:
            // Brings the keyboard back to the view on a click, since its scrolling keys arrive
            // only with the focus.
            SetFocus(h);
            return 0;
        case WM_PAINT:
            PaintView(h);
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
    }
}

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE:
            if (g_view) {
                RECT r;
                GetClientRect(h, &r);
                // One pixel larger than the client area on every side, so the view's border is out
                // of sight: a client width of 500 gives a child 502 wide, from -1 to 501.
                MoveWindow(g_view, -1, -1, static_cast<SHORT>(r.right + 2),
                           static_cast<SHORT>(r.bottom + 2), TRUE);
            }
            return 0;
        case WM_SETFOCUS:
            // The frame handles no keys itself, so it passes the focus on to the view.
            if (g_view)
                SetFocus(g_view);
            return 0;
        case WM_INITMENUPOPUP:
            // The low word is the popup's position in the bar, counted from 0, so 1 is Colour. The
            // marks are set each time it opens, from the current colour, and so need no update
            // when the colour changes.
            if (LOWORD(static_cast<DWORD>(l)) == 1) {
                const HMENU popup = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(w));
                // The two colours are compared by value, so they must stay the same as in the kRed
                // and kBlue command below and in the start value of g_colour.
                CheckMenuItem(popup, kRed,
                              g_colour == RGB(200, 40, 40) ? MF_CHECKED : MF_UNCHECKED);
                CheckMenuItem(popup, kBlue,
                              g_colour == RGB(40, 60, 200) ? MF_CHECKED : MF_UNCHECKED);
            }
            return 0;
        case WM_COMMAND:
            switch (w) {
                case kSettings:
                    if (DialogBox(nullptr, "DemoDlg", h, &SettingsProc) == 1) {
                        InvalidateRect(g_view, nullptr, TRUE);
                    }
                    return 0;
                case kExit:
                    // Takes the same way as closing the window: the default handling of WM_CLOSE
                    // destroys the frame, and WM_DESTROY then posts the quit message.
                    SendMessage(h, WM_CLOSE, 0, 0);
                    return 0;
                case kRed:
                case kBlue:
                    g_colour = w == kRed ? RGB(200, 40, 40) : RGB(40, 60, 200);
                    InvalidateRect(g_view, nullptr, TRUE);
                    return 0;
                default:
                    return 0;
            }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
    }
}

// The script: steps at fixed times after start, woken by a ticking thread.
std::atomic<bool> g_ticking{true};

void StartScript() {
    const auto start = std::chrono::steady_clock::now();
    std::thread([] {
        while (g_ticking) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // An empty message with no effect of its own. It wakes a waiting message loop so that
            // the idle hook gets to run, which means that a step can start up to about 100 ms
            // after its time.
            PostMessage(nullptr, WM_NULL, 0, 0);
        }
    }).detach();
    // The step counter lives in the lambda, which is mutable so that the count survives from one
    // call to the next.
    automation::SetIdleHook([start, step = 0]() mutable {
        using namespace qtbackend::testing;
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct Step {
            double at;
            void (*run)();
        };
        // Must stay sorted by time, because the loop below stops at the first step that is not
        // due. The steps also build on each other: the dialog has to be open before 28 is typed.
        static const Step steps[] = {
            {0.8, [] { TypeRealKey('F', false, false, true); }},  // Alt+F opens File
            {2.6, [] { TypeRealKey(VK_DOWN); }},
            {2.8, [] { TypeRealKey(VK_RETURN); }},  // Settings...
            {3.2, [] { TypeRealText("28"); }},      // replaces the selected 16
            {4.6, [] { TypeRealKey(VK_RETURN); }},  // Ok
            {5.0, [] { automation::ResizeWindow(g_frame, 520, 360); }},
            {5.4, [] { TypeRealKey(VK_NEXT); }},  // page down in the view
            {9.0, [] { PostMessage(g_frame, WM_CLOSE, 0, 0); }},
        };
        // Runs every step that is due, so after a delay several follow in one call, still in
        // order. The counter moves on before the step runs, so a nested call of the hook would not
        // repeat it.
        while (step < static_cast<int>(std::size(steps)) && t >= steps[step].at) {
            steps[step++].run();
        }
        // True while steps remain, false once the last one has been run.
        return step < static_cast<int>(std::size(steps));
    });
}

}  // namespace

SHORT WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, SHORT cmdShow) {
    if (!kResources)
        return 1;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &FrameProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    // The system colour index plus one stands for a brush, so that index 0 is not taken for no
    // brush at all.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "DemoFrame";
    if (!RegisterClass(&wc))
        return 1;
    // The same structure serves for the second class. Only the procedure, the style and the name
    // change; the icon and background carry over.
    wc.lpfnWndProc = &ViewProc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "DemoView";
    if (!RegisterClass(&wc))
        return 1;
    // WS_CLIPCHILDREN keeps the frame's own painting out of the area the view covers.
    g_frame = CreateWindow("DemoFrame", "Window system demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                           LoadMenu(instance, "DemoMenu"), instance, nullptr);
    if (!g_frame)
        return 1;
    RECT r;
    GetClientRect(g_frame, &r);
    g_view =
        CreateWindow("DemoView", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL,
                     -1, -1, static_cast<SHORT>(r.right + 2), static_cast<SHORT>(r.bottom + 2),
                     g_frame, reinterpret_cast<HMENU>(std::uintptr_t{1}), instance, nullptr);
    if (!g_view)
        return 1;
    // Needed once here, because size messages sent during creation found g_view still null and set
    // no ranges.
    SetRanges();
    ShowWindow(g_frame, cmdShow);
    SetFocus(g_view);
    // Started only after both windows exist, since the steps send to g_frame and need the focus in
    // place.
    if (cmdLine && std::strstr(cmdLine, "--script"))
        StartScript();
    const HACCEL accel = LoadAccelerators(instance, "DemoAcc");
    MSG msg;
    // Ends when GetMessage returns 0 for the quit message posted in WM_DESTROY.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (!TranslateAccelerator(g_frame, accel, &msg)) {
            // Keys the table does not take go on as usual.
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Tells the ticking thread to stop at its next check.
    g_ticking = false;
    // The value given to PostQuitMessage, which becomes the exit code.
    return static_cast<SHORT>(msg.wParam);
}
