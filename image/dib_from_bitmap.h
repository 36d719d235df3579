#pragma once

#include "platform/win16.h"

// A new zero-filled packed DIB made from a device bitmap: its size and bit
// count from GetObject, the colour table from the system palette and the
// rows from GetDIBits, through a device context of `window`. Null when no
// block of that size can be had.
HGLOBAL DibFromBitmap(HWND window, HBITMAP bitmap);
