// Real keyboard and wheel input for tests and the demo: events delivered as the
// desktop delivers them, through Qt's shortcut handling and event filters,
// to the focus widget, the open popup menu or the active window; and the
// real scroll bars and frames acted on as a user acts on them.
#pragma once

#include "platform/win16.h"

namespace qtbackend::testing {

// False when no widget can take the key.
bool TypeRealKey(WORD virtualKey, bool ctrl = false, bool shift = false, bool alt = false);
// Presses (`down`) or releases one key, alone.
bool PressRealKey(WORD virtualKey, bool down);
// Clicks the left button in the middle of `window`'s client area, with Alt
// held when `alt`; false when it is not shown.
bool ClickReal(HWND window, bool alt = false);
// Types printable text, one key per character.
void TypeRealText(const char* text);
// Handles the events that input left posted for Qt's event loop, as the
// loop's next round would (a paste in one of Qt's own fields runs there).
void HandlePostedEvents();
// Whether a popup menu of Qt is open now.
bool PopupMenuOpen();
// Asks the focus widget for its context menu, as the Menu key does; false
// when no widget has the focus.
bool OpenRealContextMenu();
// Whether the open popup menu has an item reading `text` (mnemonic and
// shortcut aside) that can be chosen now.
bool PopupItemEnabled(const char* text);
// Where a wheel turns over a window.
enum class Over { Client, HorizontalBar, VerticalBar };
// Turns the mouse wheel over part of `window` by `dx`, `dy` (120 a notch,
// positive away from the user), delivered through Qt's event filters as the
// desktop's wheel events are, with Shift or Ctrl held as asked; false when
// that part is not shown.
bool TurnRealWheel(HWND window, Over over, int dx, int dy, bool shift = false, bool ctrl = false);
// Acts on the real scroll bar `bar` (SB_HORZ, SB_VERT) of `window` as a user
// would: code SB_*, with `pos` for SB_THUMBPOSITION and SB_THUMBTRACK. False
// when the bar is not shown or the code is not a user's.
bool DriveRealScrollBar(HWND window, int bar, WPARAM code, int pos);
// Resizes the real frame of a top-level window as the user would (its
// minimum size honoured) and reports the size it took.
void ResizeRealWindow(HWND frame, int width, int height);

}  // namespace qtbackend::testing
