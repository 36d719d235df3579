/*
 * Moves pictures between a plain array of 0xAARRGGBB values and encoded image files, with QImage
 * as the middle step. Writing builds an image, converts it to the requested channel layout and
 * saves it to memory or to a path. Reading lets Qt detect the format, then brings the result to
 * 32-bit ARGB before the pixels are copied out. Failure travels as a null QImage, which ends as
 * empty bytes, false or a 0 x 0 picture.
 */
#include "platform/qt/testing/pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>

namespace qtbackend::testing {

namespace {

QImage ImageOf(const Picture& picture, Channels channels) {
    // A zero width or height, or a failed allocation, gives a null image; saving that fails, so
    // callers need no check of their own.
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // `pixels` must hold width * height entries: in a picture 4 wide, x 1 of row 2 is
            // entry 9.
            image.setPixel(
                x, y,
                picture
                    .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(x)]);
        }
    }
    switch (channels) {
        case Channels::Rgb8:
            return image.convertToFormat(QImage::Format_RGB32);
        case Channels::Argb8:
            return image;
        case Channels::Rgba16:
            return image.convertToFormat(QImage::Format_RGBA64);
    }
    return image;
}

Picture PictureOf(const QImage& read) {
    Picture picture;
    if (read.isNull())
        return picture;
    const QImage image = read.convertToFormat(QImage::Format_ARGB32);
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.reserve(static_cast<std::size_t>(image.width()) *
                           static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        // An ARGB32 scan line is an array of QRgb, the same 0xAARRGGBB layout as Picture, so whole
        // rows can be appended.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        picture.pixels.insert(picture.pixels.end(), row, row + image.width());
    }
    return picture;
}

}  // namespace

std::vector<std::uint8_t> EncodePicture(const Picture& picture, const char* format,
                                        Channels channels) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!ImageOf(picture, channels).save(&buffer, format))
        return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool SavePicture(const Picture& picture, const std::string& path, const char* format) {
    return ImageOf(picture, Channels::Rgb8).save(QString::fromStdString(path), format);
}

Picture DecodePicture(const std::vector<std::uint8_t>& bytes) {
    return PictureOf(QImage::fromData(bytes.data(), static_cast<int>(bytes.size())));
}

Picture LoadPicture(const std::string& path) {
    return PictureOf(QImage(QString::fromStdString(path)));
}

std::string PlatformName() {
    return QGuiApplication::platformName().toStdString();
}

}  // namespace qtbackend::testing
