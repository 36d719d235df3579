// Points where a party inside the process steps into the window system: it
// answers a modal window in the user's place and hears what the windows
// show. None is installed by default; then each point costs one null test.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <optional>
#include <string>

namespace user {

class Interposer {
  public:
    // Answers given in the user's place, each called once inside the modal
    // loop of the window it answers; an empty one leaves that window to the
    // user. The button to press; the path chosen (nullopt cancels); the
    // colour chosen (nullopt cancels), which may change the custom colours.
    using ButtonAnswer = std::function<SHORT()>;
    using PathAnswer = std::function<std::optional<std::string>()>;
    using ColorAnswer = std::function<std::optional<COLORREF>(COLORREF (&custom)[16])>;

    virtual ~Interposer() = default;

    // A message box is about to show.
    virtual ButtonAnswer MessageBoxOpens(HWND, const std::string& /*text*/,
                                         const std::string& /*caption*/, UINT /*style*/) {
        return {};
    }
    // An Open or Save As dialog is about to show: the file name it starts
    // from (lpstrFile on entry), the first pattern of its filter ("*.BMP")
    // and its flags.
    virtual PathAnswer FileDialogOpens(bool /*save*/, HWND, const std::string& /*start*/,
                                       const std::string& /*filter*/, DWORD /*flags*/) {
        return {};
    }
    // The colour chooser is about to show, starting from `initial`.
    virtual ColorAnswer ColorChooserOpens(HWND, COLORREF /*initial*/) { return {}; }
    // A dialog box, modal or modeless, has been set up (WM_INITDIALOG): the
    // name of its template, "#<number>" for a number.
    virtual void DialogReady(HWND, const std::string& /*templateName*/) {}
    // A loop found the queue empty: one that waits is about to run the idle
    // hooks, one that peeks is about to report nothing.
    virtual void QueueRanDry() {}
    // SetWindowText (SetDlgItemText, SetDlgItemInt) has set a window's text;
    // `text` is the window's own, which changes with its next text.
    virtual void TextSet(HWND, const std::string& /*text*/) {}
    // The cursor shown changed: IDC_ARROW, IDC_WAIT, ...; null when hidden.
    virtual void CursorShown(LPCSTR) {}
    // WinHelp showed its window: the file asked for, the file shown (empty
    // when none was found) and the text shown.
    virtual void HelpShown(const std::string& /*requested*/, const std::string& /*shownPath*/,
                           const std::string& /*shownText*/) {}
};

// The one installed, or null. Whoever installs one keeps it alive until it
// installs null.
Interposer* InstalledInterposer();
void InstallInterposer(Interposer* interposer);

}  // namespace user
