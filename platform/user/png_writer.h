// A PNG file of opaque 8-bit RGB pixels, written a band of rows at a time,
// so that a picture of any size is encoded in little memory: the clipboard
// streams it to another program as it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace user {

class PngWriter {
  public:
    PngWriter(std::uint32_t width, std::uint32_t height);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Each call appends the file's next bytes to `out`; false when the
    // compressor has no memory or more rows are given than the picture has.
    // First the signature and the header.
    bool Begin(std::vector<std::uint8_t>* out);
    // `count` rows of 0x00RRGGBB pixels, top first, `stride` pixels apart.
    bool AddRows(const std::uint32_t* rows, std::size_t stride, std::uint32_t count,
                 std::vector<std::uint8_t>* out);
    // The rest, once every row has been given.
    bool Finish(std::vector<std::uint8_t>* out);

  private:
    struct Deflater;
    bool Deflate(const std::uint8_t* bytes, std::size_t count, bool last,
                 std::vector<std::uint8_t>* out);

    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t rowsDone_ = 0;
    bool aboveSecond_ = false;  // which of the two rows kept is the one above
    std::unique_ptr<Deflater> deflater_;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint8_t> compressed_;
};

}  // namespace user
