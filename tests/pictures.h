// Pictures for the clipboard tests: made from a colour rule, and compared
// with one. `colour(x, y)` gives 0x00RRGGBB, y from the top.
#pragma once

#include "platform/qt/testing/pictures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pictures {

using qtbackend::testing::Picture;

template <typename Colour>
Picture Make(int width, int height, Colour colour) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(0xFF000000u | colour(x, y));
    }
    return picture;
}

// Success when `picture` is width x height and every pixel follows `colour`;
// otherwise the size or the first pixel that differs.
template <typename Colour>
::testing::AssertionResult Shows(const Picture& picture, int width, int height, Colour colour) {
    if (picture.width != width || picture.height != height) {
        return ::testing::AssertionFailure() << "size " << picture.width << " x " << picture.height
                                             << ", not " << width << " x " << height;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t got =
                picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)] &
                0xFFFFFFu;
            const std::uint32_t want = colour(x, y);
            if (got != want) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is "
                                                     << std::hex << got << ", not " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pictures
