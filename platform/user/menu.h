// Menu objects behind menu handles.
#pragma once

#include "platform/win16.h"

#include <string>
#include <vector>

namespace user {

struct MenuItem {
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    WORD id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct Menu {
    HMENU handle = nullptr;
    bool isBar = false;
    HWND owner = nullptr;  // the window whose menu bar holds it
    int barIndex = -1;     // position in the menu bar, for popups
    std::vector<MenuItem> items;
    void* native = nullptr;  // the backend's QMenu or QMenuBar
};

}  // namespace user
