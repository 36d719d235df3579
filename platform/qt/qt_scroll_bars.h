// A window's own scroll bars as QScrollBar: the program places the thumb,
// and what the user does to a bar comes back as scroll reports.
#pragma once

#include "platform/win16.h"

class QScrollBar;
class QWidget;

namespace qtbackend {

// Bar `bar` (SB_HORZ, SB_VERT) of `window` in its frame, hidden until the
// window shows it.
QScrollBar* NewScrollBar(QWidget* frame, HWND window, int bar);

}  // namespace qtbackend
