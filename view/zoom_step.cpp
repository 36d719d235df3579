#include "view/zoom_step.h"

#include "app/command_ids.h"
#include "view/view_geometry.h"

#include <cmath>

namespace {

constexpr WORD kBySize[] = {IDM_SHRINK50, IDM_NORMAL, IDM_ZOOM200, IDM_ZOOM400};
constexpr int kModes = sizeof kBySize / sizeof kBySize[0];
constexpr int kNormalIndex = 1;

// Where the fitted image stands among the fixed modes: each mode takes the
// scales nearer to it than to its neighbours, nearness measured as a ratio,
// so the borders lie at the geometric means (1/sqrt 2, sqrt 2, 2 sqrt 2).
int NearestToFit(LONG width, LONG height, SHORT cw, SHORT ch) {
    if (width <= 0 || height <= 0) {
        return kNormalIndex;
    }
    const RECT fit = DisplayRect(IDM_FIT, width, height, cw, ch);
    // The extent the fit rule sets exactly is the larger ratio; the other
    // one is rounded down.
    const double sx = static_cast<double>(fit.right) / static_cast<double>(width);
    const double sy = static_cast<double>(fit.bottom) / static_cast<double>(height);
    const double scale = sx > sy ? sx : sy;
    if (!(scale > 0)) {
        return 0;
    }
    const double steps = std::log2(scale) + 1;  // 0 at 50 %, 1 at 100 %, ...
    int index = static_cast<int>(std::floor(steps + 0.5));
    return index < 0 ? 0 : index >= kModes ? kModes - 1 : index;
}

}  // namespace

WORD ZoomedMode(WORD mode, SHORT steps, LONG width, LONG height, SHORT cw, SHORT ch) {
    int index = -1;
    for (int i = 0; i < kModes; ++i) {
        if (kBySize[i] == mode) {
            index = i;
        }
    }
    if (index < 0) {
        index = NearestToFit(width, height, cw, ch);
    }
    index += steps;
    return kBySize[index < 0 ? 0 : index >= kModes ? kModes - 1 : index];
}
