/*
 * Climbs to a window's top-level ancestor and returns its frame, or its control widget when it has
 * no frame.
 */
#include "platform/qt/widget_of.h"

#include "platform/qt/qt_widgets.h"
#include "platform/user/window_table.h"

namespace qtbackend {

QWidget* TopLevelWidgetOf(HWND window) {
    if (!window)
        return nullptr;
    user::Window* w = user::Lookup(user::TopLevelOf(window));
    if (!w || !w->native)
        return nullptr;
    return static_cast<Native*>(w->native)->Outer();
}

}  // namespace qtbackend
