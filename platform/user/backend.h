// What the window system asks of the Qt backend (real widgets, events,
// blits), and what the backend reports back. No Qt type appears here.
#pragma once

#include "platform/win16.h"
#include "platform/user/window.h"

#include <string>
#include <vector>

namespace user {
struct Menu;
}

namespace qtbackend {

// Creates the application object once; false when Qt cannot start.
bool EnsureApplication(int argc, char** argv);
bool ApplicationExists();
// Handles pending Qt events; with `wait`, sleeps until at least one arrives.
void Pump(bool wait);
// Handles pending Qt events other than user input, which Qt keeps for later;
// sleeps at most `waitMs` ms until one arrives.
void PumpWithoutInput(int waitMs);
void Wake();

int ScrollBarExtent();
int ScreenWidth();
int ScreenHeight();
int MenuBarHeight(const user::Window& w);
void DialogBaseUnits(int* cx, int* cy);

// Widgets of a window: outer widget, client area, bars, menu bar, or the
// control widget of a control.
bool CreateNative(user::Window& w);
void DestroyNative(user::Window& w);
// The client area and bars, and the outer rectangle unless the real window
// has just been resized by the user.
void ApplyGeometry(user::Window& w, bool moveOuter);
// Resizes a top-level window as the user would (minimum size honoured).
void ResizeTopLevel(user::Window& w, int width, int height);
void ApplyVisible(user::Window& w);
void ApplyEnabled(user::Window& w);
void ApplyText(user::Window& w);
void ApplyScrollBar(user::Window& w, int bar);
// Acts on the real scroll bar as a user would; false when it is not shown.
bool DriveScrollBar(user::Window& w, int bar, WPARAM code, int pos);
void ApplyMinimumSize(user::Window& w, int width, int height);
// The window takes file drags from the desktop, or stops taking them, as
// w.acceptFiles says.
void ApplyAcceptDrops(user::Window& w);
void UpdateClient(user::Window& w, const RECT& r);  // show the changed part
void FocusNative(user::Window& w);
void Activate(user::Window& w);
POINT ClientOrigin(const user::Window& w);  // screen position of client (0, 0)

// Controls
void ApplyCheck(user::Window& w);
void ApplyPressed(user::Window& w);
void ApplyDefault(user::Window& w, bool isDefault);
// Edit fields: the text after an editing step is read back into w.text.
void EditInsert(user::Window& w, const std::string& text);
void EditKey(user::Window& w, WORD virtualKey, bool shift);
void EditSelectAll(user::Window& w);
// The editing commands of the field's keys (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z):
// the desktop clipboard's text, and the field's own undo.
enum class EditCommand { Copy, Cut, Paste, Undo };
void EditDo(user::Window& w, EditCommand command);
void EditClick(user::Window& w, int x, int y);

// What screen readers are told: the window's description, and the entries of
// a control that shows a list, after they changed from `before`.
void ApplyDescription(user::Window& w);
// Tells screen readers again where the keyboard focus is.
void AnnounceFocus();
void ApplyItems(user::Window& w, const std::vector<std::string>& before, int selectedBefore);

// Menus: builds (or rebuilds) the menu bar of a top-level window from its
// menu; refreshes the item states of one menu.
void ApplyMenuBar(user::Window& w);
void ApplyMenuStates(user::Menu& menu);
void OpenMenuBarPopup(user::Window& w, int index);
// Lights the first title of the menu bar, which takes the keyboard; a second
// call leaves it.
void HighlightMenuBar(user::Window& w);

}  // namespace qtbackend

namespace user {

// Reported by the backend from Qt events. None of these runs program code.
void OnNativeResize(HWND window, int width, int height);
void OnNativeMove(HWND window, int x, int y);
void OnNativeClose(HWND window);
void OnNativeKey(HWND receiver, bool down, WORD virtualKey, char ch, bool ctrl, bool shift,
                 bool alt);
void OnNativeMouse(HWND window, UINT message, int x, int y, int screenX, int screenY);
void OnNativeScroll(HWND window, int bar, WPARAM code, int pos);
// A wheel turn over `window` (its client area or its bars), in whole notches:
// positive away from the user (up, or left when horizontal).
void OnNativeWheel(HWND window, int notches, bool horizontal);
// The same with Ctrl held: WM_MOUSEWHEEL for `window`, which passes it on to
// its parent unless it handles it.
void OnNativeCtrlWheel(HWND window, int notches);
// Whether a drag over `window` may drop files there now: it takes them and
// neither it nor its top-level window is disabled.
bool TakesDrops(HWND window);
// Regular files dropped on `window`: WM_DROPFILES.
void OnNativeDrop(HWND window, const std::vector<std::string>& files);
// A control pressed from outside the window system's input (an assistive
// technology's action): the click is posted, to run as a user's would.
void OnNativeClick(HWND control);
void OnNativeActivate(HWND window);
// Menus run program code (WM_INITMENUPOPUP) as the classic system does.
void OnMenuAboutToShow(HMENU popup);
// The menu bar of `frame` takes the keyboard: every popup gets its
// WM_INITMENUPOPUP, so that its items read right before it opens.
void OnMenuBarActivated(HWND frame);
void OnMenuChosen(HMENU popup, int position);

}  // namespace user
