/*
 * Turns a window handle into the Qt widget of its top-level window; null until a host is
 * registered.
 */
#include "platform/qt/widget_of.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"

namespace qtbackend {

QWidget* TopLevelWidgetOf(HWND window) {
    if (!window || !HostRegistered())
        return nullptr;
    const user::WindowView* w = LookupWindow(TheHost().TopLevelOf(window));
    if (!w || !w->native)
        return nullptr;
    return static_cast<Native*>(w->native)->Outer();
}

}  // namespace qtbackend
