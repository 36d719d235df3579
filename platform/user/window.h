// The window object behind a window handle: what the window system keeps of
// each window. Shared by the files of platform/user and by the Qt backend.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {
struct Surface;
}

namespace user {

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
    HICON icon = nullptr;
    DWORD style = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows and dialogs
    WORD id = 0;
    HMENU menu = nullptr;  // top-level windows only
    std::vector<HWND> children;
    std::string text;
    std::vector<WORD_PTR> words;

    // Outer rectangle: screen coordinates for a top-level window, the
    // parent's client coordinates for a child.
    int x = 0, y = 0, width = 0, height = 0;
    // Client area inside the outer rectangle.
    int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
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
    bool acceptFiles = false;  // DragAcceptFiles
    bool destroying = false;
    bool dead = false;  // destroyed: found by no lookup, freed later (window_lifetime.h)

    // Controls
    Kind kind = Kind::Normal;
    ButtonKind buttonKind = ButtonKind::Push;
    UINT check = 0;
    bool pressed = false;
    bool tracking = false;
    // Owner-drawn buttons: where the last click came, client coordinates.
    bool clicked = false;
    POINT lastClick{0, 0};
    // A control that answers the list-box queries: its entries as last drawn
    // (RefreshItems), for screen readers.
    std::vector<std::string> items;
    std::vector<RECT> itemRects;
    int selectedItem = -1;

    // What a screen reader says the window shows (SetWindowDescription).
    std::string description;

    // Dialogs
    DLGPROC dlgProc = nullptr;
    bool ended = false;
    SHORT result = 0;
    std::string templateName;

    void* native = nullptr;  // the backend's widgets
};

}  // namespace user
