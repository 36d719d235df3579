// What the window system asks of the Qt backend (real widgets, events,
// blits), and what the backend asks and reports back (Host). The backend sees
// a window or a menu through its view (window_view.h) and nothing else of
// the window system. No Qt type appears here.
#pragma once

#include "platform/win16.h"
#include "platform/user/window_view.h"

#include <string>
#include <vector>

namespace resources {
struct Icon;
}

namespace qtbackend {

// The window system as the backend calls back into it: the views of its
// windows and menus, the few of its rules the backend needs, and the input
// and changes of the real windows. platform/user implements it and registers
// it (SetHost) as it starts, before any window exists. No report runs
// program code but OnMenuAboutToShow and OnMenuBarActivated, which send
// WM_INITMENUPOPUP as the classic system does.
class Host {
  public:
    // The live window or menu behind a handle; null for a stale one.
    virtual const user::WindowView* Lookup(HWND window) = 0;
    virtual const user::MenuView* LookupMenu(HMENU menu) = 0;
    // The top-level window of `window` (itself for a top-level one).
    virtual HWND TopLevelOf(HWND window) = 0;
    // The static text just before `control` among its siblings, which names
    // it; null for none.
    virtual HWND LabelBefore(HWND control) = 0;
    // Whether the window has standard bar `bar` (SB_HORZ, SB_VERT) at all.
    virtual bool HasBar(const user::WindowView& w, int bar) = 0;
    // The registered icon behind an icon handle; null for another one.
    virtual const resources::Icon* LookupIcon(HICON icon) = 0;
    // Whether a drag over `window` may drop files there now.
    virtual bool TakesDrops(HWND window) = 0;
    // The first line of the text on the desktop clipboard, for a paste into
    // a field of Qt's own; waited for as the window system's fields wait.
    virtual std::string ClipboardTextLine() = 0;
    // Whether the desktop clipboard offers text, as far as is known now.
    virtual bool ClipboardOffersText() = 0;

    virtual void OnNativeResize(HWND window, int width, int height) = 0;
    virtual void OnNativeMove(HWND window, int x, int y) = 0;
    virtual void OnNativeClose(HWND window) = 0;
    virtual void OnNativeActivate(HWND window) = 0;
    virtual void OnNativeKey(HWND receiver, bool down, WORD virtualKey, char ch, bool ctrl,
                             bool shift, bool alt) = 0;
    virtual void OnNativeMouse(HWND window, UINT message, int x, int y, int screenX,
                               int screenY) = 0;
    virtual void OnNativeScroll(HWND window, int bar, WPARAM code, int pos) = 0;
    // A wheel turn in whole notches: positive away from the user (up, or left
    // when horizontal).
    virtual void OnNativeWheel(HWND window, int notches, bool horizontal) = 0;
    virtual void OnNativeCtrlWheel(HWND window, int notches) = 0;
    // Regular files dropped on `window`.
    virtual void OnNativeDrop(HWND window, const std::vector<std::string>& files) = 0;
    // A control pressed from outside the window system's input (an assistive
    // technology's action).
    virtual void OnNativeClick(HWND control) = 0;
    // The text of an edit field after its widget changed it.
    virtual void OnNativeEditText(HWND edit, std::string text) = 0;
    virtual void OnMenuAboutToShow(HMENU popup) = 0;
    // The menu bar of `frame` takes the keyboard.
    virtual void OnMenuBarActivated(HWND frame) = 0;
    virtual void OnMenuChosen(HMENU popup, int position) = 0;

  protected:
    // Never destroyed through this interface: the window system's host lives
    // as long as the process, past every exit handler.
    ~Host() = default;
};

// Registers the window system; it must outlive every window.
void SetHost(Host& host);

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
int MenuBarHeight(const user::WindowView& w);
void DialogBaseUnits(int* cx, int* cy);

// Widgets of a window: outer widget, client area, bars, menu bar, or the
// control widget of a control.
bool CreateNative(const user::WindowView& w);
void DestroyNative(const user::WindowView& w);
// The client area and bars, and the outer rectangle unless the real window
// has just been resized by the user.
void ApplyGeometry(const user::WindowView& w, bool moveOuter);
void ApplyVisible(const user::WindowView& w);
void ApplyEnabled(const user::WindowView& w);
void ApplyText(const user::WindowView& w);
void ApplyScrollBar(const user::WindowView& w, int bar);
void ApplyMinimumSize(const user::WindowView& w, int width, int height);
// The window takes file drags from the desktop, or stops taking them, as
// w.acceptFiles says.
void ApplyAcceptDrops(const user::WindowView& w);
void UpdateClient(const user::WindowView& w, const RECT& r);  // show the changed part
void FocusNative(const user::WindowView& w);
// From now on the controls of top-level window `w` show which one has the
// focus: the keyboard moves about it.
void ShowFocusCues(const user::WindowView& w);
void Activate(const user::WindowView& w);
POINT ClientOrigin(const user::WindowView& w);  // screen position of client (0, 0)

// Controls
void ApplyCheck(const user::WindowView& w);
void ApplyPressed(const user::WindowView& w);
void ApplyDefault(const user::WindowView& w, bool isDefault);
// Edit fields: the text after an editing step is read back into w.text.
void EditInsert(const user::WindowView& w, const std::string& text);
void EditKey(const user::WindowView& w, WORD virtualKey, bool shift);
void EditSelectAll(const user::WindowView& w);
// The editing commands of the field's keys (Ctrl+C, Ctrl+X, Ctrl+Z): the
// desktop clipboard's text, and the field's own undo.
enum class EditCommand { Copy, Cut, Undo };
void EditDo(const user::WindowView& w, EditCommand command);
// Ctrl+V with `text` (one line, UTF-8) read from the clipboard: it replaces
// the selection; nothing happens when both are empty.
void EditPaste(const user::WindowView& w, const std::string& text);
void EditClick(const user::WindowView& w, int x, int y);

// What screen readers are told: the window's description, and the entries of
// a control that shows a list, after they changed from `before`.
void ApplyDescription(const user::WindowView& w);
// Tells screen readers again where the keyboard focus is.
void AnnounceFocus();
void ApplyItems(const user::WindowView& w, const std::vector<std::string>& before,
                int selectedBefore);

// Menus: builds (or rebuilds) the menu bar of a top-level window from its
// menu; refreshes the item states of one menu.
void ApplyMenuBar(const user::WindowView& w);
void ApplyMenuStates(const user::MenuView& menu);
void OpenMenuBarPopup(const user::WindowView& w, int index);
// Lights the first title of the menu bar, which takes the keyboard; a second
// call leaves it.
void HighlightMenuBar(const user::WindowView& w);

}  // namespace qtbackend
