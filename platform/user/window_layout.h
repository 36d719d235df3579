// The layout of a window's non-client parts: the client rectangle inside the
// border, the menu bar and the shown scroll bars, and the tracking sizes.
#pragma once

#include "platform/user/window.h"

namespace user {

// Whether the window has standard bar `bar` (SB_HORZ, SB_VERT) at all.
bool HasBar(const WindowView& w, int bar);
// Recomputes the client rectangle and the bar placement from the outer size,
// the menu bar and the shown bars; tells the backend. True when the client
// size changed.
bool Relayout(Window& w, bool moveOuter = true);
// Sends WM_SIZE (and invalidates for CS_HREDRAW/CS_VREDRAW) after a client
// size change, and resizes the backing store.
void ClientSizeChanged(Window& w, int oldWidth, int oldHeight, bool send);
// Asks a top-level window for its tracking sizes (WM_GETMINMAXINFO) and
// gives the minimum to the real window.
void ApplyMinMax(Window& w);

}  // namespace user
