// What the program does with a block it holds as its image, gathered for
// the fuzz targets: the view's paints, the device bitmaps of Copy and Paste,
// and Save followed by Open.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The display formats the program runs at: bits per pixel.
inline constexpr int kDisplayFormats[] = {1, 4, 8, 16, 24, 32};

// Sets the memory limit the targets run under (a block or a device bitmap
// beyond it is refused as if the memory could not be had) and the 24-bit
// display.
void Prepare();

// A file in memory, with a path that the file calls open.
class MemoryFile {
  public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the content; the bytes of `second` follow those of `first`.
    void Write(const void* first, std::size_t firstBytes, const void* second = nullptr,
               std::size_t secondBytes = 0);
    LPCSTR Path() const { return path_; }

  private:
    int fd_;
    char path_[40];
};

// A new block of `size` bytes holding the first of `bytes` that fit, zero
// beyond them: a packed DIB as Paste hands it over. Null when no memory.
HGLOBAL BlockOf(const std::uint8_t* bytes, std::size_t count, DWORD size);

// The block an input describes as the block's size (4 bytes, little-endian;
// sizes far beyond the bytes are folded back into them) and its bytes: the
// packed DIB a paste may hand over, shorter or longer than its header says.
// Null when the input is shorter than the size or there is no memory.
HGLOBAL PackedDibOf(const std::uint8_t* data, std::size_t size);

// Paints the image at every view mode (scrolled to its start and to its far
// corner) and mirrored, makes a device bitmap of it and a new block from
// that as Copy and Paste do, at every display format; then saves it to
// memory and opens that again, which must give the same block. `dib` stays
// the caller's, unchanged.
void UseImage(HGLOBAL dib);

// The little-endian value of `count` bytes at `p`.
DWORD Little(const std::uint8_t* p, std::size_t count);

}  // namespace fuzz
