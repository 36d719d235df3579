// The whole-program measurements. Each prints machine-readable lines
// ("<what> key=value ...") on standard output and returns false, with a
// message on standard error, when the program did not do what was timed.
#pragma once

#include "platform/win16.h"

#include <string>

namespace appbench {

// "normal", "zoom200", "zoom400", "shrink50", "fit" for the view commands.
const char* ModeName(WORD mode);
// The view command of a name above; 0 for any other name.
WORD ModeOfName(const std::string& name);

// Opens `file` `reps` times through File Open in a view of 1920 x 1080 set
// to `mode` beforehand, each time from the command to the first idle, when
// the first full paint is done.
bool RunOpen(const std::string& file, WORD mode, int reps);

// Shows `file` in a view whose client area is 1920 x 1080 at each of the
// five modes, times `iterations` full repaints at each, and reports the peak
// resident memory while the image is shown. A nonzero `onlyMode` limits the
// run to that mode.
bool RunRepaint(const std::string& file, int iterations, WORD onlyMode = 0);

// Opens `file`, saves it as `dest` with Save As, then times `reps` Saves
// over that copy, each from the command to the next idle.
bool RunSave(const std::string& file, const std::string& dest, int reps);

// Reads `file` into a movable block in chunks of 8192 bytes through the
// platform's file calls, as File Open does, with no window: the share of an
// open that is reading.
bool RunRead(const std::string& file, int reps);

}  // namespace appbench
