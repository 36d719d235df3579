// Real keyboard input for tests and the demo: key events delivered as the
// desktop delivers them, through Qt's shortcut handling and event filters,
// to the focus widget, the open popup menu or the active window.
#pragma once

#include "platform/win16.h"

namespace qtbackend::testing {

// False when no widget can take the key.
bool TypeRealKey(WORD virtualKey, bool ctrl = false, bool shift = false, bool alt = false);
// Types printable text, one key per character.
void TypeRealText(const char* text);
// Whether a popup menu of Qt is open now.
bool PopupMenuOpen();

}  // namespace qtbackend::testing
