// Real keyboard and wheel input for tests and the demo: events delivered as the
// desktop delivers them, through Qt's shortcut handling and event filters,
// to the focus widget, the open popup menu or the active window.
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
// Whether a popup menu of Qt is open now.
bool PopupMenuOpen();
// Where a wheel turns over a window.
enum class Over { Client, HorizontalBar, VerticalBar };
// Turns the mouse wheel over part of `window` by `dx`, `dy` (120 a notch,
// positive away from the user), delivered through Qt's event filters as the
// desktop's wheel events are, with Shift or Ctrl held as asked; false when
// that part is not shown.
bool TurnRealWheel(HWND window, Over over, int dx, int dy, bool shift = false, bool ctrl = false);

}  // namespace qtbackend::testing
