// Undo and Redo of a change in the real program: each from the command to
// its return (the image swapped back, the view's ranges recomputed) and from
// the menu choice to the repainted view, with the change itself timed once.
// Lines as the other scenarios print them.
#pragma once

#include <string>

namespace appbench {

// Opens `file` (with a colour table), inverts it once (a step of the colour
// table alone) or makes it black and white by threshold (a step of the whole
// block), then undoes and redoes that `reps` times each.
bool RunUndo(const std::string& file, bool threshold, int reps);

}  // namespace appbench
