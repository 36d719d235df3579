// Pictures through Qt for the clipboard tests: made from a colour rule,
// and compared with one. `colour(x, y)` gives 0x00RRGGBB, y from the top.
#pragma once

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

namespace pictures {

template <typename Colour>
QImage Make(int width, int height, Colour colour) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | colour(x, y));
    }
    return image;
}

// Success when `image` is width x height and every pixel follows `colour`;
// otherwise the size or the first pixel that differs.
template <typename Colour>
::testing::AssertionResult Shows(const QImage& image, int width, int height, Colour colour) {
    if (image.width() != width || image.height() != height) {
        return ::testing::AssertionFailure() << "size " << image.width() << " x " << image.height()
                                             << ", not " << width << " x " << height;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = colour(x, y);
            if ((row[x] & 0xFFFFFFu) != want) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << (row[x] & 0xFFFFFFu)
                       << ", not " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pictures
