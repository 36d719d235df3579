// What showing a window's backing store costs, for the benchmarks: Qt's paint
// of the client area, which copies the store into the window system's buffer
// and shows it, and that copy alone.
#pragma once

#include "platform/win16.h"

namespace qtbackend::testing {

// Repaints the client area of `window` through Qt `count` times, without
// the program (no WM_PAINT); the median ms of one, or -1 when the window has
// no client area or no backing store.
double MedianClientRepaintMs(HWND window, int count);
// The copy alone, as the paint event does it, into an image of the window
// system's buffer's format and of the client's size; the median ms, or -1.
double MedianClientCopyMs(HWND window, int count);

}  // namespace qtbackend::testing
