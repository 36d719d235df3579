// The entries of a control that shows a list, read for screen readers.
#pragma once

#include "platform/win16.h"

namespace user {

// Reads the entries of `control` through the list-box queries (LB_GETCOUNT,
// LB_GETTEXT, LB_GETITEMRECT, LB_GETCURSEL) after it has been drawn, and tells
// the backend what changed. A control that answers none has no entries.
void RefreshItems(HWND control);

}  // namespace user
