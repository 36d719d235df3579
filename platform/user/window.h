// The window object behind a window handle, and the handle table. Shared by
// the files of platform/user and by the Qt backend.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <string>
#include <vector>

namespace gdi {
struct Surface;
}

namespace user {

struct Menu;

enum class Kind : std::uint8_t { Normal, Dialog, Button, Edit, Static };
enum class ButtonKind : std::uint8_t {
    Push,
    DefPush,
    Check,
    AutoCheck,
    Radio,
    AutoRadio,
    Group,
    OwnerDraw
};

struct ScrollBar {
    SHORT min = 0;
    SHORT max = 100;
    SHORT pos = 0;
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    DWORD style = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows and dialogs
    WORD id = 0;
    HMENU menu = nullptr;  // top-level windows only
    HINSTANCE instance = nullptr;
    std::vector<HWND> children;
    std::string text;
    std::vector<WORD_PTR> words;

    // Outer rectangle: screen coordinates for a top-level window, the
    // parent's client coordinates for a child.
    int x = 0, y = 0, width = 0, height = 0;
    // Client area inside the outer rectangle.
    int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
    bool sizeSent = false;
    bool minMaxStale = false;  // resized by the user since WM_GETMINMAXINFO

    // The backing store, made when something is first drawn (EnsureSurface):
    // a parent whose client area its children cover never needs one.
    bool paintable = false;
    gdi::Surface* surface = nullptr;
    std::vector<RECT> invalid;  // client coordinates, disjoint after merging
    bool erase = false;
    HDC eraseDC = nullptr;  // the context of a WM_ERASEBKGND being sent

    ScrollBar bars[2];  // SB_HORZ, SB_VERT
    bool barShown[2] = {false, false};

    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool dead = false;  // destroyed: found by no lookup, freed later (window_lifetime.h)

    // Controls
    Kind kind = Kind::Normal;
    ButtonKind buttonKind = ButtonKind::Push;
    UINT check = 0;
    bool pressed = false;
    bool tracking = false;

    // Dialogs
    DLGPROC dlgProc = nullptr;
    bool ended = false;
    SHORT result = 0;
    std::string templateName;
    LRESULT dlgResult = 0;

    void* native = nullptr;  // the backend's widgets
};

Window* Lookup(HWND window);
// A new window object with a fresh handle; null when memory is short.
Window* NewWindow();
// Takes the object out of the table and marks it dead; its handle is stale
// from then on. The object is freed later (window_lifetime.h).
void DeleteWindow(HWND window);
// Every live window, in creation order.
std::vector<HWND> AllWindows();
// The first live window, in creation order, that `match` takes; null for
// none. `match` must not create or destroy windows.
HWND FirstWindow(const std::function<bool(const Window&)>& match);

bool HasBar(const Window& w, int bar);
// Recomputes the client rectangle and the bar placement from the outer size,
// the menu bar and the shown bars; tells the backend. True when the client
// size changed.
bool Relayout(Window& w, bool moveOuter = true);
// Sends WM_SIZE (and invalidates for CS_HREDRAW/CS_VREDRAW) after a client
// size change, and resizes the backing store.
void ClientSizeChanged(Window& w, int oldWidth, int oldHeight, bool send);
HWND TopLevelOf(HWND window);
bool IsDescendant(HWND ancestor, HWND window);

// Focus and activation kept by the window system.
HWND FocusWindow();
void ForgetFocus(HWND destroyed);
void SetActive(HWND window);

// Posts WM_SIZE for a top-level window resized by the user.
void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Key-message lParam bits of this platform: the character the key gives (0
// for none) in bits 16-23, Ctrl in bit 25, Shift in bit 26, Alt in bit 29,
// key-up in bit 31.
constexpr DWORD kKeyCtrl = 1u << 25;
constexpr DWORD kKeyShift = 1u << 26;
constexpr DWORD kKeyAlt = 1u << 29;
constexpr DWORD kKeyUp = 1u << 31;
LPARAM KeyLParam(char ch, bool ctrl, bool shift, bool alt, bool up);
// The key of the key-down message last read from the queue.
WORD LastKeyDown();
// Posted in place of a window: the message goes to the focus window at the
// time it is read (keyboard input).
inline const HWND kToFocus = reinterpret_cast<HWND>(std::uintptr_t{0x8});
// Posted to a control pressed through OnNativeClick; its procedure clicks it.
constexpr UINT kClickMessage = 0x03F0;

// Controls and the dialog manager.
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterSystemClasses();
void NotifyParent(const Window& control, WORD code);
// The letter after the first single '&' of a menu or control text, lower
// case ("&&" is a plain '&'); 0 for none.
char MnemonicOf(const std::string& text);
// The static text just before `control` among its siblings, which names it
// (and whose mnemonic focuses it); null for none.
HWND LabelBefore(HWND control);

// Menus
Menu* LookupMenu(HMENU menu);
void DestroyMenuTree(HMENU menu);
// Sends WM_INITMENUPOPUP for popup `index` of the menu bar of `frame`.
void InitPopup(HWND frame, int index);
// The bar index and popup holding `command`; false when absent.
bool FindCommand(HMENU bar, UINT command, int* index, HMENU* popup, UINT* state);
void ResetMenus();

// Painting
// The client area in client coordinates.
RECT ClientRect(const Window& w);
void AddInvalid(Window& w, const RECT& r, bool erase);
// The window's backing store, made now if it has none yet; null for windows
// that draw nothing of their own or when the memory cannot be had.
gdi::Surface* EnsureSurface(Window& w);
void DropSurface(Window& w);

// The queue
void ClearQueue();
void RemoveMessagesFor(HWND window);
void RunIdleHooks();
void ResetIdleHooks();
void SetMessagePos(int x, int y);

// Dialog automation
void DialogCreated(HWND dialog);
void ResetDialogAutomation();
void RunPendingDialogHandlers();
void SetDialogHandler(std::function<void(HWND, const std::string&)> handler);

}  // namespace user

#include <functional>

namespace user {

constexpr const char* kDialogClass = "#32770";

void ApplyMinMax(Window& w);
// CreateWindow with a hook that fills fields before the widgets exist.
HWND CreateWindowOfKind(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param,
                        const std::function<void(Window&)>& prepare);

}  // namespace user

namespace user {

void EraseBackground(Window& w, HDC dc);
void InstallWindowDCProvider();
void AddIdleHook(std::function<bool()> hook);
// Start-up of the window system after the Qt application exists.
void InitWindowSystem();

}  // namespace user

namespace user {

void AttachMenu(HWND owner, HMENU menu);
// A click on a button as the user makes it: state change for automatic
// buttons, then BN_CLICKED to the parent.
void ClickControl(HWND control);
// An owner-drawn button's WM_DRAWITEM to its parent; `dc` null draws through
// a context of its own.
void DrawOwnerItem(HWND control, UINT action, HDC dc);

}  // namespace user
