// How long a window object lives. Destroying a window takes its handle out
// of the table at once, so every lookup fails and messages to it reach no
// procedure, and marks the object dead; the object itself stays allocated
// until no call that can reach it is running. A `Window*` taken before a
// SendMessage therefore stays readable after it, dead or alive: check `dead`,
// never look the handle up again. No code may keep a `Window*` across
// DispatchMessage, GetMessage or PeekMessage, where dead objects are freed.
#pragma once

namespace user {

// Held while window code runs: SendMessage, DispatchMessage and the dialog
// manager's direct call of a dialog procedure. Dead windows are not freed
// while one exists.
class Callout {
  public:
    Callout() noexcept;
    ~Callout();
    Callout(const Callout&) = delete;
    Callout& operator=(const Callout&) = delete;
};

// Frees the dead windows unless a callout is running: as the outermost
// DispatchMessage returns and whenever a loop asks for the next message.
void FreeDeadWindows();

}  // namespace user
