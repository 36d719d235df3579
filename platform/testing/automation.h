// Automation of the window system, for tests: answers to every modal
// interaction, input through the real paths, and read-back of what windows
// show. It is the library win16_testing, which the program does not link;
// it answers for the user through platform/user/interposer.h.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace automation {

// Start-up for test programs that do not go through the runtime's main:
// creates the Qt application (offscreen unless QT_QPA_PLATFORM says
// otherwise). Safe to call more than once.
void InitRuntime(int argc, char** argv);

// Destroys every window, unregisters every class, empties the queue and the
// clipboard, and drops every handler below: the state of a fresh process.
void Reset();

// Called each time a message loop (main or modal) finds the queue empty and is
// about to wait. A test runs its steps from here; returning false removes the
// hook.
void SetIdleHook(std::function<bool()> hook);

// Dispatches everything that is pending (posted messages, paints, Qt events)
// through the same path as GetMessage + TranslateMessage + DispatchMessage,
// with accelerator translation through `accel` for `frame` when given.
void ProcessPending(HWND frame = nullptr, HACCEL accel = nullptr);

// ---- Modal interactions. Each handler is called synchronously once the
// modal window is up (inside its loop); when no handler is set the window
// waits for real input.

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};
// Returns the button to press (IDOK, IDYES, IDNO, IDCANCEL).
void OnMessageBox(std::function<SHORT(const MessageBoxCall&)> handler);
const std::vector<MessageBoxCall>& MessageBoxLog();

struct FileDialogCall {
    bool save;
    HWND owner;
    std::string initialFile;  // lpstrFile on entry
    std::string filter;       // the first pattern, e.g. "*.BMP"
    DWORD flags;
};
// Returns the chosen path, or nullopt to cancel. For a save dialog with
// OFN_OVERWRITEPROMPT and an existing file, the replace question is put to
// the message-box handler.
void OnFileDialog(std::function<std::optional<std::string>(const FileDialogCall&)> handler);
const std::vector<FileDialogCall>& FileDialogLog();

// Called when a dialog box (modal or modeless) has been created and has
// received WM_INITDIALOG. The handler drives it with SetDlgItemText,
// ClickButton, SendKey and the like; for a modal dialog it must end with
// something that closes it (OK, Cancel, Escape).
void OnDialog(std::function<void(HWND dialog, const std::string& templateName)> handler);

struct ChooseColorCall {
    HWND owner;
    COLORREF initial;
    COLORREF custom[16];
};
// Returns the chosen colour and may change the custom colours; nullopt cancels.
void OnChooseColor(std::function<std::optional<COLORREF>(ChooseColorCall&)> handler);

// Help windows opened since the last reset: the file asked for, the file
// actually shown (empty when missing) and the text shown.
struct HelpCall {
    std::string requested;
    std::string shownPath;
    std::string shownText;
};
const std::vector<HelpCall>& HelpLog();

// ---- Input through the real paths.

// Clicks a push button, check box or radio button of a dialog as the user
// would (state change for automatic controls, then the notification).
void ClickButton(HWND dialog, SHORT id);
// Posts a key press (down, up) to the window with the focus, or to `target`;
// it goes through whatever loop runs: accelerators, TranslateMessage,
// IsDialogMessage.
void SendKey(WORD virtualKey, bool ctrl = false, bool shift = false, bool alt = false,
             HWND target = nullptr);
// Opens the menu-bar popup that holds `command` (WM_INITMENUPOPUP), then
// chooses the item. Returns false, sending no WM_COMMAND, when the item is
// grayed or not found. The command is posted as a user's choice would be.
bool ChooseMenuCommand(HWND frame, UINT command);
// Item state after the popup's WM_INITMENUPOPUP was sent (as opening it does).
struct MenuItemState {
    bool found;
    bool grayed;
    bool checked;
};
MenuItemState InspectMenuItem(HWND frame, UINT command);
// Clicks inside a window's client area (button down, up) at client coordinates.
void ClickClient(HWND window, SHORT x, SHORT y);
// Scroll-bar actions as the real bar sends them: code SB_*, with `pos` for
// SB_THUMBPOSITION and SB_THUMBTRACK.
void ScrollBarAction(HWND window, SHORT bar, WPARAM code, SHORT pos = 0);
// Resizes a top-level window as the user would (outer size); WM_SIZE follows
// through the queue.
void ResizeWindow(HWND frame, SHORT width, SHORT height);
// The close box of a top-level window (WM_CLOSE unless it is disabled).
void ClickCloseBox(HWND frame);
// The session manager asks to end the session; returns whether it may end.
bool RequestEndSession();

// ---- Read-back.

// Called each time SetWindowText (SetDlgItemText, SetDlgItemInt) has set a
// window's text, with the window and the new text: a test follows a progress
// display row by row. The observer may post input (SendKey, ClickClient,
// ClickCloseBox) but must not create or destroy windows.
void OnWindowText(std::function<void(HWND window, const std::string& text)> observer);

// Client-area pixels of a window as the screen shows them, 0x00RRGGBB, row
// by row. False when the window is gone.
bool ReadClientPixels(HWND window, const RECT& rect, std::vector<std::uint32_t>& out);
// The shape of the mouse cursor now shown: IDC_ARROW, IDC_WAIT, ...
LPCSTR CurrentCursor();
// Every top-level window and dialog alive, and the window text of any window.
std::vector<HWND> TopLevelWindows();
std::string WindowText(HWND window);

// ---- The desktop clipboard, as another program sees it.

// Replaces the desktop clipboard's content as another program would: each
// MIME type with its bytes. A type given no bytes is announced without data.
void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types);
// The MIME types the desktop clipboard offers now, and the bytes another
// program gets for one of them (empty when none).
std::vector<std::string> DesktopClipboardTypes();
std::vector<std::uint8_t> DesktopClipboardBytes(const std::string& type);

}  // namespace automation
