// Picture files as other programs write and read them (PNG, BMP, ...), made
// and read through Qt's image codecs for tests, and the name of the Qt
// platform in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qtbackend::testing {

// 0xAARRGGBB pixels, top row first, `width` a row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// How a picture is written: 8 bits a colour without alpha, 8 bits with
// alpha, 16 bits with alpha.
enum class Channels { Rgb8, Argb8, Rgba16 };

// The picture as a file of `format` ("PNG", "BMP"); empty when it cannot be
// written.
std::vector<std::uint8_t> EncodePicture(const Picture& picture, const char* format,
                                        Channels channels = Channels::Rgb8);
bool SavePicture(const Picture& picture, const std::string& path, const char* format);
// A file of any format Qt reads; 0 x 0 when it cannot be read.
Picture DecodePicture(const std::vector<std::uint8_t>& bytes);
Picture LoadPicture(const std::string& path);

// The Qt platform plugin the windows run on ("offscreen", "xcb").
std::string PlatformName();

}  // namespace qtbackend::testing
