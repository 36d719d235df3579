// Files dropped on a window as a file manager drops them: a drag of URLs
// that enters the top-level window over a point of `window`, moves and is
// dropped there, delivered through Qt's own drag-and-drop dispatch to
// whichever widget takes it.
#pragma once

#include "platform/win16.h"

#include <string>
#include <vector>

namespace qtbackend::testing {

// Drags `urls` ("file:///..." or any other URL), offered as a copy or a move,
// over the middle of `window`'s client area and drops them. True when the
// drag was taken and the drop accepted; false when refused or not shown.
bool DropRealUrls(HWND window, const std::vector<std::string>& urls);

// The action a drop that was taken asked for: "copy", "link", "move", or ""
// when the last drag was refused.
std::string LastDropAction();

}  // namespace qtbackend::testing
