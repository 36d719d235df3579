// Resources as C++ data: a program registers its menus, accelerator tables,
// icons and dialog templates by name before the window system loads them
// (LoadMenu, LoadAccelerators, LoadIcon, DialogBox, CreateDialog).
// Registration copies nothing: the data must live for the whole run.
#pragma once

#include "platform/win16.h"

#include <cstddef>

namespace resources {

// One menu item. Items are listed depth first: an item with MF_POPUP opens a
// nested level whose items follow it; MF_END marks the last item of a level.
// A separator has MF_SEPARATOR, id 0 and a null text.
struct MenuItem {
    UINT flags;
    WORD id;
    LPCSTR text;  // '&' marks the mnemonic, "\t" starts the key column
};

// A 16-colour icon: width x height palette indexes, top row first, one byte
// each, and the 16 colours of the palette.
struct Icon {
    SHORT width;
    SHORT height;
    const RGBQUAD* palette;  // 16 entries
    const BYTE* pixels;      // width * height indexes
};

// A control of a dialog template. Coordinates are dialog units.
struct DialogItem {
    LPCSTR className;  // "BUTTON", "EDIT" or "STATIC"
    LPCSTR text;
    SHORT id;
    DWORD style;  // WS_ flags and the class's own style in the low word
    SHORT x, y, cx, cy;
};

struct Dialog {
    DWORD style;  // WS_POPUP, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME, WS_VISIBLE, ...
    SHORT x, y, cx, cy;
    LPCSTR caption;
    const DialogItem* items;
    std::size_t itemCount;
};

bool RegisterMenu(LPCSTR name, const MenuItem* items, std::size_t count);
bool RegisterAccelerators(LPCSTR name, const ACCEL* entries, std::size_t count);
bool RegisterIcon(LPCSTR name, const Icon* icon);
bool RegisterDialog(LPCSTR name, const Dialog* dialog);

}  // namespace resources
