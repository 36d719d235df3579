// The Qt widget behind a window handle, for the parts of the backend that
// parent their own Qt windows (message boxes, file dialogs, colour chooser,
// help) to a program window.
#pragma once

#include "platform/win16.h"

class QWidget;

namespace qtbackend {

// The top-level Qt widget of `window` (or of its top-level ancestor); null
// for a null or stale handle.
QWidget* TopLevelWidgetOf(HWND window);

}  // namespace qtbackend
