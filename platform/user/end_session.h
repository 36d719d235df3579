// The end of the session as the desktop's session manager asks for it.
#pragma once

namespace user {

// Sends WM_QUERYENDSESSION to every top-level window until one answers 0,
// then WM_ENDSESSION to each window asked: TRUE when all agreed, else FALSE.
// Returns whether the session may end.
bool EndSession();

// Connects EndSession to the desktop's session manager; safe to repeat.
void InstallEndSession();

}  // namespace user
