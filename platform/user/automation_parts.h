// The automation state kept by the modal parts of the window system (message
// boxes, common dialogs, help, cursors, session end), cleared by
// automation::Reset.
#pragma once

#include "platform/automation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace user {

void ResetModalAutomation();

// Handlers set by tests (empty when none) and the calls logged since the
// last reset.
struct ModalAutomation {
    std::function<SHORT(const automation::MessageBoxCall&)> messageBox;
    std::vector<automation::MessageBoxCall> messageBoxLog;
    std::function<std::optional<std::string>(const automation::FileDialogCall&)> fileDialog;
    std::vector<automation::FileDialogCall> fileDialogLog;
    std::function<std::optional<COLORREF>(automation::ChooseColorCall&)> chooseColor;
    std::vector<automation::HelpCall> helpLog;
};
ModalAutomation& Modal();

// The predefined shape last shown by SetCursor (IDC_ARROW, ...), or null
// when the cursor is hidden.
LPCSTR CursorShown();
// Puts the cursor back to the arrow without going through SetCursor.
void ResetCursor();
// Closes the help window if it is open.
void CloseHelp();

// The observer of automation::OnWindowText; null for none.
void SetTextObserver(std::function<void(HWND, const std::string&)> observer);

}  // namespace user
