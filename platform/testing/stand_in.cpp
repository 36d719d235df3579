// The automation's stand-in for the user: it answers the modal windows
// through the window system's interposer and records what they showed.
#include "platform/testing/stand_in.h"

#include "platform/testing/automation.h"
#include "platform/user/backend.h"
#include "platform/user/end_session.h"
#include "platform/user/interposer.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <new>
#include <utility>

namespace automation {

namespace {

// Holds the test's handlers and the logs, and is the installed interposer from construction on. An
// empty answer means that no handler is set, and the window is left to real input.
class StandIn final : public user::Interposer {
  public:
    StandIn() { user::InstallInterposer(this); }
    ~StandIn() override {
        // Another interposer may have taken the place since; that one must stay installed.
        if (user::InstalledInterposer() == this)
            user::InstallInterposer(nullptr);
    }

    // Each answer runs a copy of its handler, which may replace itself while
    // it runs.
    ButtonAnswer MessageBoxOpens(HWND owner, const std::string& text, const std::string& caption,
                                 UINT style) override {
        if (!messageBox)
            return {};
        const MessageBoxCall call{owner, text, caption, style};
        // Logged before the answer is given, and only when a handler is set, so a box left to real
        // input has no entry.
        messageBoxLog.push_back(call);
        // The answer runs after this call has returned, so it captures the call by value; the
        // references passed in may be gone by then.
        return [handler = messageBox, call] { return handler(call); };
    }

    PathAnswer FileDialogOpens(bool save, HWND owner, const std::string& start,
                               const std::string& filter, DWORD flags) override {
        if (!fileDialog)
            return {};
        const FileDialogCall call{save, owner, start, filter, flags};
        fileDialogLog.push_back(call);
        return [handler = fileDialog, call] { return handler(call); };
    }

    ColorAnswer ColorChooserOpens(HWND owner, COLORREF initial) override {
        if (!chooseColor)
            return {};
        return [handler = chooseColor, owner, initial](COLORREF (&custom)[16]) {
            // Built when the answer runs, so the handler sees the custom colours of that moment.
            // They are copied back even when it returns nullopt, so its changes outlive a cancel.
            ChooseColorCall call{owner, initial, {}};
            std::copy(std::begin(custom), std::end(custom), std::begin(call.custom));
            const std::optional<COLORREF> answer = handler(call);
            std::copy(std::begin(call.custom), std::end(call.custom), std::begin(custom));
            return answer;
        };
    }

    // The handler runs once the loop that shows the dialog finds the queue
    // empty.
    void DialogReady(HWND dialog, const std::string& templateName) override {
        // A dialog that opens while no handler is set is not remembered: setting one later does
        // not bring it up again.
        if (!dialogHandler)
            return;
        try {
            pendingDialogs.emplace_back(dialog, templateName);
        } catch (const std::bad_alloc&) {
        }
        // Wakes the loop so that it comes round to an empty queue, where QueueRanDry runs the
        // handler.
        qtbackend::Wake();
    }

    void QueueRanDry() override {
        while (!pendingDialogs.empty()) {
            // Taken off the list before the handler runs. The handler may open another dialog,
            // whose own loop can enter this function again and would otherwise find the same entry
            // in front.
            const std::pair<HWND, std::string> next = std::move(pendingDialogs.front());
            pendingDialogs.erase(pendingDialogs.begin());
            const user::Window* w = user::Lookup(next.first);
            // The dialog may have closed since it was queued, or an earlier handler may have
            // cleared dialogHandler; such entries are dropped.
            if (!w || w->ended || !dialogHandler)
                continue;
            auto handler = dialogHandler;
            handler(next.first, next.second);
        }
    }

    void TextSet(HWND window, const std::string& text) override {
        if (!textObserver)
            return;
        // The observer gets a copy, because the reference may be to text that changes while it
        // runs.
        const std::string shown = text;
        auto observer = textObserver;
        observer(window, shown);
    }

    void CursorShown(LPCSTR shape) override { cursor = shape; }

    void HelpShown(const std::string& requested, const std::string& shownPath,
                   const std::string& shownText) override {
        helpLog.push_back(HelpCall{requested, shownPath, shownText});
    }

    std::function<SHORT(const MessageBoxCall&)> messageBox;
    std::vector<MessageBoxCall> messageBoxLog;
    std::function<std::optional<std::string>(const FileDialogCall&)> fileDialog;
    std::vector<FileDialogCall> fileDialogLog;
    std::function<std::optional<COLORREF>(ChooseColorCall&)> chooseColor;
    std::vector<HelpCall> helpLog;
    std::function<void(HWND, const std::string&)> dialogHandler;
    std::vector<std::pair<HWND, std::string>> pendingDialogs;
    std::function<void(HWND, const std::string&)> textObserver;
    LPCSTR cursor = IDC_ARROW;
};

StandIn& Stand() {
    static StandIn stand;
    return stand;
}

}  // namespace

void InstallStandIn() {
    Stand();
}

// Separate from ResetStandIn because Reset needs this part before it destroys windows and the rest
// after.
void ForgetDialogs() {
    StandIn& s = Stand();
    s.dialogHandler = nullptr;
    s.pendingDialogs.clear();
}

void ResetStandIn() {
    StandIn& s = Stand();
    s.messageBox = nullptr;
    s.messageBoxLog.clear();
    s.fileDialog = nullptr;
    s.fileDialogLog.clear();
    s.chooseColor = nullptr;
    s.helpLog.clear();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Set directly as well, so the recorded shape is the arrow whether or not SetCursor reports a
    // change.
    s.cursor = IDC_ARROW;
    WinHelp(nullptr, nullptr, HELP_QUIT, 0);
    s.textObserver = nullptr;
}

// An empty handler leaves later message boxes to real input. A box whose answer was already handed
// out keeps the handler it was given.
void OnMessageBox(std::function<SHORT(const MessageBoxCall&)> handler) {
    Stand().messageBox = std::move(handler);
}

// A reference to the live log: later boxes are added to it and Reset empties it, so copy what must
// be kept.
const std::vector<MessageBoxCall>& MessageBoxLog() {
    return Stand().messageBoxLog;
}

void OnFileDialog(std::function<std::optional<std::string>(const FileDialogCall&)> handler) {
    Stand().fileDialog = std::move(handler);
}

const std::vector<FileDialogCall>& FileDialogLog() {
    return Stand().fileDialogLog;
}

// Dialogs already waiting in the list get the new handler, since QueueRanDry reads it only when it
// runs.
void OnDialog(std::function<void(HWND dialog, const std::string& templateName)> handler) {
    Stand().dialogHandler = std::move(handler);
}

void OnChooseColor(std::function<std::optional<COLORREF>(ChooseColorCall&)> handler) {
    Stand().chooseColor = std::move(handler);
}

const std::vector<HelpCall>& HelpLog() {
    return Stand().helpLog;
}

void OnWindowText(std::function<void(HWND, const std::string&)> observer) {
    Stand().textObserver = std::move(observer);
}

LPCSTR CurrentCursor() {
    return Stand().cursor;
}

bool RequestEndSession() {
    return user::EndSession();
}

}  // namespace automation
