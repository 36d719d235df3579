// The automation of the modal parts: handlers, logs and the cursor shown.

#include "platform/user/automation_parts.h"
#include "platform/user/end_session.h"

#include <utility>

namespace user {

// One state for the whole process, made on the first call; the setters and logs below and WinHelp
// all work on this same object.
ModalAutomation& Modal() {
    static ModalAutomation state;
    return state;
}

// The cursor, the help window and the text observer are kept outside ModalAutomation, so each
// needs its own reset call besides the fields.
void ResetModalAutomation() {
    ModalAutomation& m = Modal();
    m.messageBox = nullptr;
    m.messageBoxLog.clear();
    m.fileDialog = nullptr;
    m.fileDialogLog.clear();
    m.chooseColor = nullptr;
    m.helpLog.clear();
    ResetCursor();
    CloseHelp();
    SetTextObserver(nullptr);
}

}  // namespace user

namespace automation {

// A new handler replaces the earlier one; an empty function leaves none set, as after a reset.
void OnMessageBox(std::function<SHORT(const MessageBoxCall&)> handler) {
    user::Modal().messageBox = std::move(handler);
}

// This is the live log, not a copy: ResetModalAutomation empties it under whoever still holds the
// reference.
const std::vector<MessageBoxCall>& MessageBoxLog() {
    return user::Modal().messageBoxLog;
}

void OnFileDialog(std::function<std::optional<std::string>(const FileDialogCall&)> handler) {
    user::Modal().fileDialog = std::move(handler);
}

const std::vector<FileDialogCall>& FileDialogLog() {
    return user::Modal().fileDialogLog;
}

void OnChooseColor(std::function<std::optional<COLORREF>(ChooseColorCall&)> handler) {
    user::Modal().chooseColor = std::move(handler);
}

const std::vector<HelpCall>& HelpLog() {
    return user::Modal().helpLog;
}

void OnWindowText(std::function<void(HWND, const std::string&)> observer) {
    user::SetTextObserver(std::move(observer));
}

LPCSTR CurrentCursor() {
    return user::CursorShown();
}

bool RequestEndSession() {
    return user::EndSession();
}

}  // namespace automation
