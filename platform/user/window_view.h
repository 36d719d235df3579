// What the Qt backend sees of a window and of a menu: what it needs to show
// them, route their input and tell a screen reader about them. The window
// system's own objects (window.h, menu.h) extend these with what only it
// uses. The backend reads them and sets one field, its own `native`.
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

struct WindowView {
    HWND handle = nullptr;
    Kind kind = Kind::Normal;
    ButtonKind buttonKind = ButtonKind::Push;
    DWORD style = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows and dialogs
    std::vector<HWND> children;
    HMENU menu = nullptr;  // top-level windows only
    HICON icon = nullptr;
    std::string text;

    // Outer rectangle: screen coordinates for a top-level window, the
    // parent's client coordinates for a child.
    int x = 0, y = 0, width = 0, height = 0;
    // Client area inside the outer rectangle.
    int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;

    // The backing store, made when something is first drawn: a parent whose
    // client area its children cover never needs one.
    gdi::Surface* surface = nullptr;

    ScrollBar bars[2];  // SB_HORZ, SB_VERT
    bool barShown[2] = {false, false};

    bool visible = false;
    bool enabled = true;
    bool acceptFiles = false;  // DragAcceptFiles

    // Controls
    UINT check = 0;
    bool pressed = false;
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

    mutable void* native = nullptr;  // the backend's widgets
};

struct MenuItem {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    WORD id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct MenuView {
    HMENU handle = nullptr;
    std::vector<MenuItem> items;
    mutable void* native = nullptr;  // the backend's QMenu or QMenuBar
};

}  // namespace user
