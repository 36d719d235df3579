/*
 * Samples 81 points of the view's client area and looks up the image pixels that belong at each. A
 * client point becomes a display point by adding the scroll offset, and Candidates turns that into
 * a small range of image columns and rows. One matching pixel in the range is enough; the first
 * point without a match ends the check with a message.
 */
#include "bench/app_shown_pixels.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_bmp_file.h"
#include "platform/testing/automation.h"
#include "view/dib_view.h"
#include "view/view_geometry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace appbench {

namespace {

// The image columns (or rows) that may show at display coordinate d: the
// exact one for enlargements and 1:1, its neighbours too for reductions.
void Candidates(std::int64_t d, std::int64_t disp, std::int64_t size, bool reduce,
                std::int64_t* first, std::int64_t* last) {
    // With size 1000 and disp 500, d = 10 gives 20, so a reduction accepts 19 to 21. The limits
    // keep the range inside the image: d = 0 gives 0 to 1.
    const std::int64_t exact = d * size / disp;
    *first = std::max<std::int64_t>(0, reduce ? exact - 1 : exact);
    *last = std::min<std::int64_t>(size - 1, reduce ? exact + 1 : exact);
}

}  // namespace

std::string CheckShownPixels(const DibWindow& w, const BmpPixels& image) {
    RECT client{};
    GetClientRect(w.view->hwnd, &client);
    const RECT disp =
        DisplayRect(w.viewMode, image.Width(), image.Height(), client.right, client.bottom);
    // Scroll positions count steps of 16 display pixels, so position 5 means an offset of 80.
    const std::int64_t hOff = static_cast<std::int64_t>(w.view->GetHPos()) * 16;
    const std::int64_t vOff = static_cast<std::int64_t>(w.view->GetVPos()) * 16;
    // The image may end before the client area does. With a client width of 1920, a display width
    // of 2000 and an offset of 160, 1840 columns are shown; points beyond them would be
    // background.
    const std::int64_t shownW = std::min<std::int64_t>(client.right, disp.right - hOff);
    const std::int64_t shownH = std::min<std::int64_t>(client.bottom, disp.bottom - vOff);
    if (shownW <= 0 || shownH <= 0)
        return "no part of the image is in view";
    const bool reduce = w.viewMode == IDM_SHRINK50 || w.viewMode == IDM_FIT;
    constexpr int kSteps = 9;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            // From the first to the last shown column and row.
            const auto cx = static_cast<SHORT>((shownW - 1) * i / (kSteps - 1));
            // Multiplying before dividing reaches both edges: for 1080 shown rows, j = 1 gives 134
            // and j = 8 gives 1079.
            const auto cy = static_cast<SHORT>((shownH - 1) * j / (kSteps - 1));
            std::vector<std::uint32_t> px;
            if (!automation::ReadClientPixels(
                    w.view->hwnd,
                    RECT{cx, cy, static_cast<SHORT>(cx + 1), static_cast<SHORT>(cy + 1)}, px) ||
                px.size() != 1) {
                return "cannot read the view's pixels";
            }
            std::int64_t x0, x1, y0, y1;
            Candidates(cx + hOff, disp.right, image.Width(), reduce, &x0, &x1);
            Candidates(cy + vOff, disp.bottom, image.Height(), reduce, &y0, &y1);
            bool found = false;
            for (std::int64_t iy = y0; iy <= y1 && !found; ++iy) {
                for (std::int64_t ix = x0; ix <= x1 && !found; ++ix) {
                    const auto want =
                        image.At(static_cast<std::int32_t>(ix), static_cast<std::int32_t>(iy));
                    // Only the low 24 bits, the colour, are compared. An image pixel that cannot
                    // be supplied counts as no match.
                    found = want && (*want & 0xFFFFFFu) == (px[0] & 0xFFFFFFu);
                }
            }
            if (!found) {
                return "mode " + std::to_string(w.viewMode) + ": client pixel " +
                       std::to_string(cx) + ", " + std::to_string(cy) + " does not show image " +
                       std::to_string(x0) + ", " + std::to_string(y0);
            }
        }
    }
    return {};
}

}  // namespace appbench
