// What the Qt windows show, for tests: the active window, the menu bar's
// highlight, the columns of an open file dialog.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qtbackend::testing {

// The index of the highlighted title of the active window's menu bar; -1
// when none is.
int HighlightedMenuTitle();

// The titles of the active window's menu bar that do not show in it: past
// its edge, behind its extension button; -1 when it has no menu bar.
int MenuTitlesOutOfSight();

// The top-level Qt window that is active now: title, outer geometry, and the
// room its title leaves across its width (the width less the title's width
// in a bold face, as title bars show it).
struct ActiveWindowInfo {
    std::string title;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int titleRoom = 0;
};
// False when no window is active.
bool ActiveWindow(ActiveWindowInfo* info);
// The window whose widget has Qt's keyboard focus (where a screen reader
// says the focus is); null for none or a Qt window of its own.
HWND QtFocusWindow();

// Whether the widget with Qt's keyboard focus shows it: Qt's styles draw
// their focus frames only in a window the keyboard has moved about.
bool FocusCueShown();
// The colour (0xRRGGBB) that `window`'s widget shows at (x, y), as it
// paints itself now.
std::uint32_t ShownPixel(HWND window, int x, int y);

// The text of the text field that has Qt's keyboard focus (a spin box's
// own field included); "" for none.
std::string FocusedFieldText();

// The columns of the active file dialog's detail view that do not show
// whole: narrower than their contents, or past the view's right edge; -1
// when no file dialog is active.
int CutFileDialogColumns();

// What a screen reader is told of a window through Qt's accessibility: its
// role (as AT-SPI names it: "push button", "radio button", "text", "label",
// "canvas", "frame", "dialog", "filler"...), its name and description, the
// name of what labels it, the key of its first action, and whether it reads
// as checked. The control's widget, a top-level window's frame, a child
// window's client area.
struct AccessibleInfo {
    std::string role;
    std::string name;
    std::string description;
    std::string label;
    std::string key;
    bool checked = false;
    // The interface it is a child of, as "role name".
    std::string parent;
    // Its children by name, the one that reads as selected, and the one that
    // reads as focused (-1 for none).
    std::vector<std::string> children;
    int selectedChild = -1;
    int focusedChild = -1;
    // What its text interface holds, and the current value of its value
    // interface ("" for none).
    std::string text;
    std::string value;
};
bool DescribeAccessible(HWND window, AccessibleInfo* info);
// The top-level windows a screen reader finds under the application, as
// "role name" (for example "dialog Open"), in the order it lists them.
std::vector<std::string> AccessibleTopLevels();
// Runs an accessible action ("Press", "Toggle") of that widget, as an
// assistive technology does; false when it has none of that name.
bool DoAccessibleAction(HWND window, const std::string& action);
// The text a static control's label shows on the screen now; "" for a
// window that is no static.
std::string ShownLabelText(HWND window);
// Presses the item of the active window's menus that reads as `name`, as an
// assistive technology does, whether its popup is open or not; false when
// no item reads so.
bool PressMenuItem(const std::string& name);

}  // namespace qtbackend::testing
