// The main window's command numbers, shared by the menu, the accelerator
// table and DoCommand.
#pragma once

#include "platform/win16.h"

constexpr WORD IDM_OPEN = 1;
constexpr WORD IDM_SAVE = 2;
constexpr WORD IDM_SAVEAS = 3;
constexpr WORD IDM_ABOUT = 4;
constexpr WORD IDM_EXIT = 5;
constexpr WORD IDM_COPY = 10;
constexpr WORD IDM_COPYDIB = 11;
constexpr WORD IDM_PASTE = 12;
constexpr WORD IDM_UNDO = 13;
constexpr WORD IDM_REDO = 14;
constexpr WORD IDM_SIZE = 15;
constexpr WORD IDM_PALETTE = 16;
constexpr WORD IDM_INVERT = 17;
constexpr WORD IDM_MONO = 18;
constexpr WORD IDM_NORMAL = 20;
constexpr WORD IDM_ZOOM200 = 21;
constexpr WORD IDM_ZOOM400 = 22;
constexpr WORD IDM_SHRINK50 = 23;
constexpr WORD IDM_FIT = 24;
// One fixed view mode larger or smaller (keys and Ctrl+wheel; no menu item).
constexpr WORD IDM_ZOOMIN = 25;
constexpr WORD IDM_ZOOMOUT = 26;
constexpr WORD IDM_HELP = 99;
