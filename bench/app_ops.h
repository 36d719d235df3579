// Whole-command timings of the colour operations in the real program: Invert
// colors, Monochromatic by threshold and by dithering, each from the user's
// Ok (or the menu choice) to the repainted view, and how soon a Cancel stops
// a running dither. Lines as the other scenarios print them.
#pragma once

#include <cstdint>
#include <string>

namespace appbench {

// Writes a bottom-up 8-bit BMP of width x height with a 256-entry grey table
// and a horizontal ramp, row by row.
bool WriteGreyRamp8(const std::string& path, std::int32_t width, std::int32_t height);

// Opens `file` (with a colour table) once and inverts it `reps` times: the
// routine alone, and from the menu choice to the repainted view.
bool RunInvert(const std::string& file, int reps);

// Opens `file` (with a colour table) before each of `reps` rounds and
// converts it by threshold 128, timed from Ok to the repainted view.
bool RunThreshold(const std::string& file, int reps);

// The same with Dithering checked, in million pixels per second, with the
// longest stretch between two pumps of the queue (one row and its pump).
bool RunDither(const std::string& file, int reps);

// Starts the dither of `file` `reps` times and cancels each in the middle
// row: the time from the Escape to the program back in its main loop with
// the view repainted, beside the time of one row and of the repaint alone.
bool RunDitherCancel(const std::string& file, int reps);

}  // namespace appbench
