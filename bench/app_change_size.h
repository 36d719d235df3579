// Change Size in the whole program: the command from the menu to the
// repainted view, and the peak resident memory while it runs.
#pragma once

#include "platform/win16.h"

#include <string>

namespace appbench {

// Opens `file` (a 24-bit BMP) `reps` + 1 times, and after each open changes
// its size to width x height through the dialog with the stretch mode and
// the mirror boxes as they start; the first round warms up and is not
// counted. Also times the platform calls the command makes, one by one.
bool RunChangeSize(const std::string& file, SHORT width, SHORT height, int reps);

}  // namespace appbench
