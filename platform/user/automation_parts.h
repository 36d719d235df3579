// The automation state kept by the modal parts of the window system (message
// boxes, common dialogs, help, cursors, session end), cleared by
// automation::Reset.
#pragma once

namespace user {

void ResetModalAutomation();

}  // namespace user
