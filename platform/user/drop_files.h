// Files dropped from the desktop, as the backend reports them.
#pragma once

#include "platform/win16.h"

#include <string>
#include <vector>

namespace user {

// Whether a drag over `window` may drop files there now: it takes them and
// neither it nor its top-level window is disabled.
bool TakesDrops(HWND window);
// Regular files dropped on `window`: WM_DROPFILES.
void OnNativeDrop(HWND window, const std::vector<std::string>& files);

}  // namespace user
