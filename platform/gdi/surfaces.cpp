// Surfaces for the window system.
#include "platform/gdi/gdi_objects.h"

namespace gdi {

void DetachSurfaceContext(Surface*, HDC) {}

}  // namespace gdi
