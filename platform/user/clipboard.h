// The clipboard's state, as far as the rest of the window system needs it.
#pragma once

namespace user {

// Closes the clipboard, lets go of everything it holds and empties the
// desktop clipboard: the state of a fresh process.
void ResetClipboard();

}  // namespace user
