// Invalid regions and backing stores: what a window must repaint, and the
// pixels it paints into.
#pragma once

#include "platform/user/window.h"

namespace gdi {
struct Surface;
}

namespace user {

// The client area in client coordinates.
RECT ClientRect(const Window& w);
// Adds `r` (client coordinates) to the invalid region of a window that
// paints; `erase` asks for WM_ERASEBKGND with the next paint.
void AddInvalid(Window& w, const RECT& r, bool erase);
// The window's backing store, made now if it has none yet; null for windows
// that draw nothing of their own or when the memory cannot be had.
gdi::Surface* EnsureSurface(Window& w);
// Frees the backing store and forgets the invalid region.
void DropSurface(Window& w);
// Lets the graphics library's GetDC and ReleaseDC reach the backing stores.
void InstallWindowDCProvider();

}  // namespace user
