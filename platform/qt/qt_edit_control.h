// An edit control as a QLineEdit: the field's settings from the window's
// styles, the text copy the window keeps, and the editing steps the window
// system's keys make.
#pragma once

#include "platform/user/window_view.h"

class QLineEdit;
class QWidget;

namespace qtbackend {

// The field of edit control `w` in `parent`, labelled by nothing yet.
QLineEdit* NewEditControl(const user::WindowView& w, QWidget* parent);

}  // namespace qtbackend
