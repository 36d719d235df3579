// The desktop clipboard as far as the window system reads it so far.
#pragma once

namespace qtbackend {

// True when the desktop clipboard offers an image.
bool ClipboardHasImage();

}  // namespace qtbackend
