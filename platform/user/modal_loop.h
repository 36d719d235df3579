// The loop of every modal interaction (dialog boxes, message boxes, common
// dialogs): the same pump as the main loop, without accelerators, while the
// owner is disabled.
#pragma once

#include "platform/win16.h"

#include <functional>

namespace user {

// Disables `owner` (when not null), pumps messages until `done` returns true,
// then enables and activates the owner again. Messages for `dialog` (when not
// null) go through IsDialogMessage first. A WM_QUIT that arrives meanwhile
// ends the loop and is posted again for the outer loop. Whoever makes `done`
// true from outside a dispatched message posts WM_NULL so the wait ends.
void RunModalLoop(HWND owner, const std::function<bool()>& done, HWND dialog = nullptr);
// How many modal loops are running now.
int ModalDepth();

}  // namespace user
