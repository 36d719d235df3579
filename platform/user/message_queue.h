// The message queue, as the rest of the window system posts to it and resets
// it, and the key messages' lParam bits.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <functional>

namespace user {

// Posts a message of the window system's own (WM_SIZE after the user resized
// a window, WM_CLOSE from the close box, a click from outside).
void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Key-message lParam bits of this platform: the character the key gives (0
// for none) in bits 16-23, Ctrl in bit 25, Shift in bit 26, Alt in bit 29,
// key-up in bit 31.
constexpr DWORD kKeyCtrl = 1u << 25;
constexpr DWORD kKeyShift = 1u << 26;
constexpr DWORD kKeyAlt = 1u << 29;
constexpr DWORD kKeyUp = 1u << 31;
LPARAM KeyLParam(char ch, bool ctrl, bool shift, bool alt, bool up);
// The key of the key-down message last read from the queue; 0 when a mouse
// button was pressed after it.
WORD LastKeyDown();
// Posted in place of a window: the message goes to the focus window at the
// time it is read (keyboard input).
inline const HWND kToFocus = reinterpret_cast<HWND>(std::uintptr_t{0x8});

// Empties the queue and drops a pending quit.
void ClearQueue();
// Drops the queued messages of a window being destroyed.
void RemoveMessagesFor(HWND window);

// Hooks run each time a waiting loop finds the queue empty; a hook that
// returns false is removed.
void AddIdleHook(std::function<bool()> hook);
void ResetIdleHooks();

// A wait inside one of the program's calls (the clipboard waiting for
// another program): handles the events of the window system other than
// input for at most `waitMs` ms, then paints every window that needs it.
// Nothing else of the program runs; input and posted messages wait.
void PumpPaintOnly(int waitMs);

// Input the backend reports from Qt events, queued as messages.
void OnNativeKey(HWND receiver, bool down, WORD virtualKey, char ch, bool ctrl, bool shift,
                 bool alt);
void OnNativeMouse(HWND window, UINT message, int x, int y, int screenX, int screenY);
void OnNativeScroll(HWND window, int bar, WPARAM code, int pos);
// A wheel turn over `window` (its client area or its bars), in whole notches:
// positive away from the user (up, or left when horizontal).
void OnNativeWheel(HWND window, int notches, bool horizontal);
// The same with Ctrl held: WM_MOUSEWHEEL for `window`, which passes it on to
// its parent unless it handles it.
void OnNativeCtrlWheel(HWND window, int notches);

}  // namespace user
