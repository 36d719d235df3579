// Turning the pixels of a packed DIB into the stored values of a device
// format: what the drawing and transfer calls write into pixel buffers.
// Shared by the files of platform/gdi.
#pragma once

#include "platform/gdi/dib_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

// Row kernels of the 24-bit DIB rows, using the widest shuffles the machine
// has (chosen once). ExpandBgr24 reads exactly 3 * count bytes and writes
// count 0xFFRRGGBB words; PackBgr24 writes the low three bytes (B, G, R) of
// count words, exactly 3 * count bytes. Neither needs aligned pointers.
void ExpandBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);
void PackBgr24(const std::uint8_t* src, std::size_t count, std::uint8_t* dst);

// Turns DIB pixels into the values a device format stores, written to
// storage of that format (one byte per pixel for palette formats, one
// 0xFFRRGGBB word for the others). Built once per call: the colour table is
// encoded once, and colours of direct layouts going to a palette format are
// matched through a small cache.
class DibWriter {
  public:
    DibWriter(const DibSource& source, PixelFormat target);
    DibWriter(const DibWriter&) = delete;
    DibWriter& operator=(const DibWriter&) = delete;

    // Source pixels x0 .. x0 + count - 1 of a row into count target pixels.
    void Span(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
              std::uint8_t* dst) const;
    // Span written with stores that bypass the cache, unfenced, for wide
    // storage of rows drawn once; false, writing nothing, where it has no
    // such path (the caller then uses Span).
    bool SpanStream(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                    std::uint8_t* dst) const;
    // Source pixels cols[0 .. count - 1] of a row whose first `available`
    // pixels are there (every column below that) into count target pixels.
    // The columns run one way (ascending or descending).
    void Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                std::int32_t count, std::uint8_t* dst) const;
    // Gather written like SpanStream, under the same terms.
    bool GatherStream(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                      std::int32_t count, std::uint8_t* dst) const;
    // Copies count words of wide storage to dst with stores that bypass the
    // cache where the machine has them: for rows too long to stay cached.
    // Unfenced copies are ordered by a later fenced one or by StreamFence.
    static void StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count,
                            bool fence = true);
    static void StreamBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                            bool fence = true);
    static void StreamFence();
    // The stored value of a 0x00RRGGBB colour, and storing it at pixel i.
    std::uint32_t Encode(std::uint32_t rgb) const;
    void Store(std::uint8_t* dst, std::size_t i, std::uint32_t stored) const;

  private:
    enum class Mode : std::uint8_t { Wide, Wide16, Byte };
    template <typename Read>
    void WriteDirect(Read read, std::int32_t count, std::uint8_t* dst) const;
    template <typename Read>
    void WriteIndexed(Read read, std::int32_t count, std::uint8_t* dst) const;
    std::uint32_t EncodeCached(std::uint32_t rgb) const;

    const DibSource& source_;
    PixelFormat format_;
    Mode mode_;
    std::uint32_t lut_[256];
    static constexpr std::size_t kCacheSize = 4096;
    mutable std::unique_ptr<std::uint32_t[]> cacheKeys_;  // rgb | 1 << 24 once filled
    mutable std::unique_ptr<std::uint32_t[]> cacheValues_;
};

}  // namespace gdi
