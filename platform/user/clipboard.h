// The clipboard's state, as far as the rest of the window system needs it.
#pragma once

#include <string>

namespace user {

// Starts following the desktop clipboard, so that what another program
// already offers is known before the program first asks.
void StartClipboard();

// Closes the clipboard, lets go of everything it holds and empties the
// desktop clipboard: the state of a fresh process.
void ResetClipboard();

// The first line of the text on the desktop clipboard (another program's, or
// what a field copied), in UTF-8, for an edit field's paste; empty when there
// is none. Waits as
// GetClipboardData does: the windows paint, and an owner that sends nothing
// for about 2 s is given up on.
std::string ClipboardTextLine();
// Whether the desktop clipboard offers text, as far as is known now: its
// owner is not asked.
bool ClipboardOffersText();

}  // namespace user
