// Checks that the view really shows the image: a grid of client pixels is
// compared with the image pixels that the view geometry maps there.
#pragma once

#include <string>

class DibWindow;

namespace appbench {

class BmpPixels;

// Empty when every sampled pixel matches; otherwise what was wrong. Integer
// zooms must match exactly; reductions may take any neighbouring sample.
std::string CheckShownPixels(const DibWindow& w, const BmpPixels& image);

}  // namespace appbench
