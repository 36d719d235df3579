// Menu objects behind menu handles, and what the rest of the window system
// does with them.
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
    HWND owner = nullptr;  // the window whose menu bar holds it
    int barIndex = -1;     // position in the menu bar, for popups
    std::vector<MenuItem> items;
    void* native = nullptr;  // the backend's QMenu or QMenuBar
};

Menu* LookupMenu(HMENU menu);
// Destroys a menu and its popups.
void DestroyMenuTree(HMENU menu);
// Makes `menu` the menu bar of `owner`.
void AttachMenu(HWND owner, HMENU menu);
// Sends WM_INITMENUPOPUP for popup `index` of the menu bar of `frame`.
void InitPopup(HWND frame, int index);
// Once the queue is next empty (the command just sent or posted has run),
// every popup of `frame`'s menu bar gets its WM_INITMENUPOPUP, so that the
// states a screen reader reads of closed popups are current; with
// `announce`, the focus is then told to screen readers again (a menu had
// taken it).
void RefreshMenusWhenIdle(HWND frame, bool announce);
// The bar index and popup holding `command`, and the item's flags; false
// when absent.
bool FindCommand(HMENU bar, UINT command, int* index, HMENU* popup, UINT* state);
// Destroys every menu.
void ResetMenus();

}  // namespace user
