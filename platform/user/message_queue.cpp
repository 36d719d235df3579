// The message queue: posted messages, the quit flag, paint messages made on
// demand, sent messages, key translation, and the wait for input.
#include "platform/user/message_queue.h"

#include "platform/user/backend.h"
#include "platform/user/focus.h"
#include "platform/user/interposer.h"
#include "platform/user/window_layout.h"
#include "platform/user/window_lifetime.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <deque>
#include <functional>
#include <new>
#include <vector>

namespace user {

namespace {

std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

// Messages posted from other threads wait here until the GUI thread reads
// the queue.
std::mutex g_inboxLock;
std::vector<MSG> g_inbox;
const std::thread::id g_guiThread = std::this_thread::get_id();

void DrainInbox() {
    std::vector<MSG> taken;
    {
        std::lock_guard<std::mutex> lock(g_inboxLock);
        if (g_inbox.empty())
            return;
        taken.swap(g_inbox);
    }
    for (const MSG& m : taken) {
        try {
            Queue().push_back(m);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

// One atomic word each, safe from any thread: the quit message waiting
// (kQuitPending) with its exit code in the low word; the cursor position that
// queued messages carry, x in the low word (read by PostMessage on any
// thread).
constexpr DWORD kQuitPending = 0x10000u;
std::atomic<DWORD> g_quit{0};
std::atomic<DWORD> g_cursor{0};

POINT Cursor() {
    const DWORD c = g_cursor.load(std::memory_order_relaxed);
    return POINT{static_cast<SHORT>(LOWORD(c)), static_cast<SHORT>(HIWORD(c))};
}
POINT g_lastPos{0, 0};
DWORD g_lastKeyBits = 0;  // the modifier bits of the key message last read
WORD g_lastKeyDown = 0;   // the key of the key-down message last read, 0 after a click

std::vector<std::function<bool()>>& Hooks() {
    static std::vector<std::function<bool()>> hooks;
    return hooks;
}
bool g_inHooks = false;
unsigned g_hookGeneration = 0;

DWORD Now() {
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()) & 0xFFFFFFFFu);
}

// A window filter of GetMessage and PeekMessage: the window or its children.
bool InFilter(HWND window, HWND filter) {
    return !filter || window == filter || IsDescendant(filter, window);
}

// A message range of GetMessage and PeekMessage; 0 to 0 takes every message.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Push(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    MSG m{window, message, wParam, lParam, Now(), Cursor()};
    if (std::this_thread::get_id() != g_guiThread) {
        try {
            std::lock_guard<std::mutex> lock(g_inboxLock);
            g_inbox.push_back(m);
        } catch (const std::bad_alloc&) {
            return false;
        }
        qtbackend::Wake();
        return true;
    }
    try {
        if (front) {
            Queue().push_front(m);
        } else {
            Queue().push_back(m);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    qtbackend::Wake();
    return true;
}

// Asked each time the queue runs dry: walks the table without a copy of it.
HWND PaintCandidate(HWND filter) {
    return FirstWindow([filter](const Window& w) {
        return !w.invalid.empty() && !w.destroying && IsWindowVisible(w.handle) &&
               InFilter(w.handle, filter);
    });
}

// Keyboard input goes to the window that has the focus when it is read.
HWND KeyTarget() {
    if (HWND f = FocusWindow())
        return f;
    return GetActiveWindow();
}

bool Take(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    DrainInbox();
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();) {
        if (it->hwnd == kToFocus) {
            it->hwnd = KeyTarget();
            if (!it->hwnd) {
                it = q.erase(it);
                continue;
            }
        }
        if (!InFilter(it->hwnd, filter) || !InRange(it->message, first, last)) {
            ++it;
            continue;
        }
        *msg = *it;
        if (remove)
            q.erase(it);
        g_lastPos = msg->pt;
        if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR)
            g_lastKeyBits = static_cast<DWORD>(msg->lParam) & (kKeyCtrl | kKeyShift | kKeyAlt);
        if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)
            g_lastKeyDown = static_cast<WORD>(msg->wParam);
        // A button pressed while a key is down makes the key part of a click.
        if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN)
            g_lastKeyDown = 0;
        return true;
    }
    const DWORD quit = remove ? g_quit.exchange(0) : g_quit.load();
    if (quit & kQuitPending) {
        *msg = MSG{nullptr, WM_QUIT, LOWORD(quit), 0, Now(), Cursor()};
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        if (HWND h = PaintCandidate(filter)) {
            *msg = MSG{h, WM_PAINT, 0, 0, Now(), Cursor()};
            return true;
        }
    }
    return false;
}

void SetMessagePos(int x, int y) {
    g_cursor.store(static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))),
                   std::memory_order_relaxed);
}

void QueueRanDry() {
    if (Interposer* interposer = InstalledInterposer())
        interposer->QueueRanDry();
}

void RunIdleHooks() {
    QueueRanDry();
    if (g_inHooks || Hooks().empty())
        return;
    g_inHooks = true;
    const unsigned generation = g_hookGeneration;
    std::vector<std::function<bool()>> current;
    current.swap(Hooks());
    std::vector<std::function<bool()>> keep;
    for (auto& hook : current) {
        if (generation != g_hookGeneration)
            break;
        if (hook && hook())
            keep.push_back(std::move(hook));
    }
    if (generation != g_hookGeneration) {
        // A reset ran inside a hook: only hooks added after it stay.
        keep.clear();
    }
    // Hooks added while these ran come after the ones kept.
    for (auto& hook : Hooks())
        keep.push_back(std::move(hook));
    Hooks().swap(keep);
    g_inHooks = false;
}

}  // namespace

LPARAM KeyLParam(char ch, bool ctrl, bool shift, bool alt, bool up) {
    DWORD v = 1u | (static_cast<DWORD>(static_cast<unsigned char>(ch)) << 16);
    if (ctrl)
        v |= kKeyCtrl;
    if (shift)
        v |= kKeyShift;
    if (alt)
        v |= kKeyAlt;
    if (up)
        v |= kKeyUp | (1u << 30);
    return static_cast<LPARAM>(v);
}

WORD LastKeyDown() {
    return g_lastKeyDown;
}

void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Push(window, message, wParam, lParam, false);
}

void ClearQueue() {
    Queue().clear();
    g_quit.store(0);
}

void RemoveMessagesFor(HWND window) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();) {
        it = it->hwnd == window ? q.erase(it) : std::next(it);
    }
}

void AddIdleHook(std::function<bool()> hook) {
    try {
        Hooks().push_back(std::move(hook));
    } catch (const std::bad_alloc&) {
    }
}

void ResetIdleHooks() {
    ++g_hookGeneration;
    Hooks().clear();
}

void PumpPaintOnly(int waitMs) {
    qtbackend::PumpWithoutInput(waitMs);
    // A window whose paint leaves it invalid is not painted again and again.
    HWND last = nullptr;
    for (int i = 0; i < 64; ++i) {
        HWND h = PaintCandidate(nullptr);
        if (!h || h == last)
            break;
        last = h;
        const MSG paint{h, WM_PAINT, 0, 0, Now(), Cursor()};
        DispatchMessage(&paint);
    }
}

void OnNativeKey(HWND receiver, bool down, WORD virtualKey, char ch, bool ctrl, bool shift,
                 bool alt) {
    const Window* tw = Lookup(TopLevelOf(receiver));
    if (!tw || !tw->enabled)
        return;
    // The Alt key itself is a system key, down and up.
    const bool system = alt || virtualKey == VK_MENU;
    const UINT message =
        system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Push(kToFocus, message, virtualKey, KeyLParam(ch, ctrl, shift, alt, !down), false);
}

void OnNativeMouse(HWND window, UINT message, int x, int y, int screenX, int screenY) {
    const Window* w = Lookup(window);
    const Window* tw = Lookup(TopLevelOf(window));
    if (!w || !tw || !tw->enabled || !w->enabled)
        return;
    if (message == WM_LBUTTONDBLCLK && !(w->classStyle & CS_DBLCLKS))
        message = WM_LBUTTONDOWN;
    SetMessagePos(screenX, screenY);
    Push(window, message, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)), false);
}

void OnNativeScroll(HWND window, int bar, WPARAM code, int pos) {
    const Window* w = Lookup(window);
    const Window* tw = Lookup(TopLevelOf(window));
    if (!w || !tw || !tw->enabled || !w->enabled)
        return;
    Push(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, code,
         MAKELONG(static_cast<WORD>(pos), 0), false);
}

// A wheel turn scrolls the nearest window, the one under the mouse or an
// ancestor, that shows a bar for that direction, three lines a notch.
void OnNativeWheel(HWND window, int notches, bool horizontal) {
    const Window* tw = Lookup(TopLevelOf(window));
    if (notches == 0 || !tw || !tw->enabled)
        return;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    const Window* w = Lookup(window);
    while (w && !(HasBar(*w, bar) && w->barShown[bar])) {
        w = (w->style & WS_CHILD) ? Lookup(w->parent) : nullptr;
    }
    if (!w || !w->enabled)
        return;
    constexpr int kLinesPerNotch = 3;
    constexpr int kMostNotches = 20;
    const int lines = kLinesPerNotch * std::min(notches < 0 ? -notches : notches, kMostNotches);
    const UINT message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    const WPARAM code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < lines; ++i)
        Push(w->handle, message, code, 0, false);
    Push(w->handle, message, SB_ENDSCROLL, 0, false);
}

void OnNativeCtrlWheel(HWND window, int notches) {
    const Window* w = Lookup(window);
    const Window* tw = Lookup(TopLevelOf(window));
    if (notches == 0 || !w || !tw || !tw->enabled || !w->enabled)
        return;
    constexpr int kMostNotches = 20;
    const int n = std::clamp(notches, -kMostNotches, kMostNotches);
    Push(window, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<SHORT>(n * WHEEL_DELTA)),
         MAKELPARAM(MK_CONTROL, 0), false);
}

}  // namespace user

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    if (!msg)
        return FALSE;
    for (;;) {
        user::FreeDeadWindows();
        qtbackend::Pump(false);
        if (user::Take(msg, window, first, last, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        user::RunIdleHooks();
        if (user::Take(msg, window, first, last, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!qtbackend::ApplicationExists()) {
            // Without Qt there is nothing to wait for; a quit ends the wait.
            *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, POINT{0, 0}};
            return FALSE;
        }
        qtbackend::Pump(true);
    }
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags) {
    if (!msg)
        return FALSE;
    user::FreeDeadWindows();
    qtbackend::Pump(false);
    const bool remove = (flags & PM_REMOVE) != 0;
    if (user::Take(msg, window, first, last, remove))
        return TRUE;
    // A loop that peeks does not wait: the idle hooks are left to the loops
    // that do.
    user::QueueRanDry();
    return user::Take(msg, window, first, last, remove) ? TRUE : FALSE;
}

// From another thread the handle cannot be checked here; a stale one is
// dropped when read.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::this_thread::get_id() == user::g_guiThread && window && window != user::kToFocus &&
        !user::Lookup(window)) {
        return FALSE;
    }
    return user::Push(window, message, wParam, lParam, false) ? TRUE : FALSE;
}

void PostQuitMessage(SHORT exitCode) {
    user::g_quit.store(user::kQuitPending | static_cast<WORD>(exitCode));
    qtbackend::Wake();
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const user::Window* w = user::Lookup(window);
    if (!w || !w->proc)
        return 0;
    const user::Callout running;
    return w->proc(window, message, wParam, lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const DWORD lp = static_cast<DWORD>(msg->lParam);
    const bool ctrl = (lp & user::kKeyCtrl) != 0;
    const bool shift = (lp & user::kKeyShift) != 0;
    const WORD vk = msg->wParam;
    int ch = static_cast<int>((lp >> 16) & 0xFFu);
    const bool letter = vk >= 'A' && vk <= 'Z';
    if (ctrl && letter) {
        ch = vk - 'A' + 1;
    } else if (ch == 0) {
        if (letter) {
            ch = shift ? vk : vk + 32;
        } else if (vk >= '0' && vk <= '9') {
            ch = vk;
        } else if (vk == VK_SPACE) {
            ch = ' ';
        } else if (vk == VK_RETURN) {
            ch = 13;
        } else if (vk == VK_BACK) {
            ch = 8;
        } else if (vk == VK_ESCAPE) {
            ch = 27;
        } else if (vk == VK_TAB) {
            ch = 9;
        }
    }
    if (ch == 0)
        return TRUE;
    const UINT out = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    user::Push(msg->hwnd, out, static_cast<WPARAM>(ch), msg->lParam, true);
    return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    user::Window* w = user::Lookup(msg->hwnd);
    if (!w || !w->proc)
        return 0;
    LRESULT result = 0;
    {
        const user::Callout running;
        if (w->minMaxStale && msg->message == WM_SIZE) {
            // The tracking sizes are asked again after the user resized.
            w->minMaxStale = false;
            user::ApplyMinMax(*w);
        }
        if (!w->dead)
            result = w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    }
    user::FreeDeadWindows();
    return result;
}

DWORD GetMessagePos() {
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(user::g_lastPos.x), static_cast<WORD>(user::g_lastPos.y)));
}


SHORT GetKeyState(SHORT virtualKey) {
    DWORD bit = 0;
    switch (virtualKey) {
        case VK_SHIFT:
            bit = user::kKeyShift;
            break;
        case VK_CONTROL:
            bit = user::kKeyCtrl;
            break;
        case VK_MENU:
            bit = user::kKeyAlt;
            break;
        default:
            return 0;
    }
    return (user::g_lastKeyBits & bit) ? static_cast<SHORT>(-0x8000) : 0;
}
