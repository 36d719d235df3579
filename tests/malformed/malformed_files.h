// BMP files that the project makes itself: malformed ones, each with what
// File Open makes of it, and well-formed ones of every kind the display
// services decode. Tests open them through the program; the fuzz targets
// start from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace malformed {

using Bytes = std::vector<std::uint8_t>;

// What File Open makes of a file.
enum class Open {
    kShown,                  // read and made the image
    kNotValid,               // "File format not valid"
    kOutOfMemory,            // "Out of memory\nCannot open file"
    kNotValidOrOutOfMemory,  // refused either way, by how much memory there is
};

struct File {
    std::string name;  // a file name without extension
    Bytes bytes;
    Open open;
};

// Headers cut short, sizes that overflow, RLE runs past rows and past the
// buffer, palettes longer than the block, bit fields with odd masks,
// top-down pictures, zero and huge widths and heights, bfSize lies, OS/2
// headers, unknown bit counts and compressions.
std::vector<File> MalformedFiles();

// Small well-formed files: 1, 4, 8, 16, 24 and 32 bits, RLE4, RLE8, bit
// fields, top-down, and the larger headers.
std::vector<File> WellFormedFiles();

}  // namespace malformed
