/*
 * Writes a patterned 24-bit BMP and reads single pixels of such a file back. Both sides share
 * RowBytes for the padded row length and store rows bottom-up, so they must agree on these two
 * points. BmpPixels keeps only the open descriptor and the layout found by Open; each call of At
 * computes a file offset and reads three bytes there.
 */
#include "bench/app_bmp_file.h"

#include <cstdio>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace appbench {

namespace {

// BMP fields are little-endian, so the bytes are placed one by one whatever the machine's own
// order: 24 becomes 18 00 in hexadecimal.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFFu);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
}

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and give 16. The 64-bit
// arithmetic keeps wide images from overflowing.
std::uint64_t RowBytes(std::int32_t width) {
    return (static_cast<std::uint64_t>(width) * 3u + 3u) / 4u * 4u;
}

bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    // pread may deliver fewer bytes than asked, so the loop continues from where it stopped. End
    // of file before n bytes counts as failure, as does an error.
    while (done < n) {
        const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool WriteTestBmp(const std::string& path, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0)
        return false;
    const std::uint64_t row = RowBytes(width);
    const std::uint64_t total = 54u + row * static_cast<std::uint64_t>(height);
    // The file size field in the header has 32 bits, so a larger image is refused before the file
    // is created.
    if (total > 0xFFFFFFFFu)
        return false;
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(total));
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(width));
    Put32(header + 22, static_cast<std::uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, static_cast<std::uint32_t>(row * static_cast<std::uint64_t>(height)));

    std::vector<std::uint8_t> line;
    try {
        // The zero fill also supplies the padding bytes, which the pixel loop does not touch.
        line.assign(static_cast<std::size_t>(row), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    // File rows are bottom-up: file row r is picture row height - 1 - r.
    for (std::int32_t r = 0; ok && r < height; ++r) {
        const std::uint32_t y = static_cast<std::uint32_t>(height - 1 - r);
        for (std::int32_t xi = 0; xi < width; ++xi) {
            const std::uint32_t x = static_cast<std::uint32_t>(xi);
            std::uint8_t* p = line.data() + 3u * x;
            // One step right changes blue by 5 and one step down changes it by 3, modulo 256, so
            // direct neighbours differ.
            p[0] = static_cast<std::uint8_t>((x * 5u + y * 3u) & 0xFFu);  // blue
            p[1] = static_cast<std::uint8_t>((y * 7u) & 0xFFu);           // green
            p[2] = static_cast<std::uint8_t>((x * 11u ^ y) & 0xFFu);      // red
        }
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    // fclose comes first in the test so that the file is closed even after a failed write; an
    // error while flushing also makes the result false.
    return std::fclose(f) == 0 && ok;
}

// The descriptor is closed on each failure after opening; on success the returned object owns it.
std::optional<BmpPixels> BmpPixels::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::uint8_t h[54];
    if (!ReadAt(fd, 0, h, sizeof h) || h[0] != 'B' || h[1] != 'M') {
        ::close(fd);
        return std::nullopt;
    }
    const std::uint32_t biSize = Get32(h + 14);
    const auto width = static_cast<std::int32_t>(Get32(h + 18));
    const auto height = static_cast<std::int32_t>(Get32(h + 22));
    const std::uint32_t bitCount = static_cast<std::uint32_t>(h[28]) | (h[29] << 8);
    const std::uint32_t compression = Get32(h + 30);
    const std::uint32_t clrUsed = Get32(h + 46);
    // A negative height marks a top-down image, which At's row arithmetic does not cover.
    if (biSize < 40 || width <= 0 || height <= 0 || bitCount != 24 || compression != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Rows begin right after the header and the colour table, as the
    // program finds them, whatever bfOffBits says.
    const std::uint64_t bits =
        14u + static_cast<std::uint64_t>(biSize) + 4u * static_cast<std::uint64_t>(clrUsed);
    return BmpPixels(fd, width, height, bits);
}

BmpPixels::BmpPixels(int fd, std::int32_t width, std::int32_t height, std::uint64_t bits)
    : fd_(fd), width_(width), height_(height), bits_(bits) {}

BmpPixels::BmpPixels(BmpPixels&& other) noexcept
    : fd_(other.fd_), width_(other.width_), height_(other.height_), bits_(other.bits_) {
    // The moved-from object must give up the descriptor, or its destructor would close the file
    // under the new owner.
    other.fd_ = -1;
}

BmpPixels::~BmpPixels() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::uint32_t> BmpPixels::At(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return std::nullopt;
    // Picture row 0 is the last row in the file: with a height of 4 it is file row 3.
    const std::uint64_t fileRow = static_cast<std::uint64_t>(height_ - 1 - y);
    const std::uint64_t offset =
        bits_ + fileRow * RowBytes(width_) + 3u * static_cast<std::uint64_t>(x);
    std::uint8_t p[3];
    if (!ReadAt(fd_, offset, p, sizeof p))
        return std::nullopt;
    // The file stores blue, green, red; the result has red in the highest of its three bytes.
    return (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
           p[0];
}

}  // namespace appbench
