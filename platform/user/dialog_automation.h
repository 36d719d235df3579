// The handler tests set for every dialog made (automation::OnDialog), run
// from the loops once the dialog has been set up.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <string>

namespace user {

void SetDialogHandler(std::function<void(HWND, const std::string&)> handler);
// Runs the handler for each dialog made since the last call that is still
// open.
void RunPendingDialogHandlers();
// Drops the handler and the dialogs waiting for it.
void ResetDialogAutomation();

}  // namespace user
