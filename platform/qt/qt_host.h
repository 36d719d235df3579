// The window system the backend calls back into (Host in backend.h), as it
// registered itself at start-up.
#pragma once

#include "platform/user/backend.h"

namespace qtbackend {

// Whether the window system has registered itself; no window exists before.
bool HostRegistered();
// The registered window system. Only code that runs for a window (its
// widgets' events, a call about it) reaches it, so it is always there.
Host& TheHost();

// The view of a live window or menu; null for a stale handle, and before the
// window system has registered itself.
const user::WindowView* LookupWindow(HWND window);
const user::MenuView* LookupMenu(HMENU menu);

}  // namespace qtbackend
