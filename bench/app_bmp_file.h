// The benchmark's test image on disk: writing a large 24-bit BMP, and
// reading single pixels back to check what the view shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace appbench {

// Writes a bottom-up 24-bit BMP of width x height with a 40-byte header and
// a pattern in which neighbouring pixels differ. Rows are written one at a
// time, so the image is never held in memory whole.
bool WriteTestBmp(const std::string& path, std::int32_t width, std::int32_t height);

// A 24-bit uncompressed BMP opened for reading single pixels.
class BmpPixels {
  public:
    // nullopt unless the file is a 24-bit BI_RGB BMP with a positive height.
    static std::optional<BmpPixels> Open(const std::string& path);
    BmpPixels(BmpPixels&& other) noexcept;
    BmpPixels& operator=(BmpPixels&&) = delete;
    BmpPixels(const BmpPixels&) = delete;
    ~BmpPixels();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // 0x00RRGGBB of the pixel at column x, row y counted from the top; nullopt
    // outside the image or when the read fails.
    std::optional<std::uint32_t> At(std::int32_t x, std::int32_t y) const;

  private:
    BmpPixels(int fd, std::int32_t width, std::int32_t height, std::uint64_t bits);
    int fd_;
    std::int32_t width_;
    std::int32_t height_;
    std::uint64_t bits_;  // file offset of the first (bottom) row
};

}  // namespace appbench
