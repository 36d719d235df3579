// The clipboard commands of the whole program under timing.
#pragma once

#include <string>

namespace appbench {

// Opens `file`, then times `reps` rounds of Copy DIB and of Paste, each
// from the command to the next idle (the repaint of a paste included).
// Under X11 (QT_QPA_PLATFORM=xcb) with xclip installed it also times
// `xclip -o -t image/bmp` receiving the copied image from the program while
// its loop serves it.
bool RunClipboard(const std::string& file, int reps);

}  // namespace appbench
