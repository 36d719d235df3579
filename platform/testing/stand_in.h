// The automation's stand-in for the user inside the window system: the
// handlers of the modal windows, the calls logged since the last reset, the
// dialogs waiting for their handler and the cursor shown.
#pragma once

namespace automation {

// Steps into the window system; safe to repeat.
void InstallStandIn();
// Drops the dialog handler and the dialogs waiting for it.
void ForgetDialogs();
// Drops every other handler and log, closes the help window and shows the
// arrow.
void ResetStandIn();

}  // namespace automation
