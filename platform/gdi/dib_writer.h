// Turning the pixels of a packed DIB into the stored values of a device
// format: what the drawing and transfer calls write into pixel buffers.
// Shared by the files of platform/gdi.
#pragma once

#include "platform/gdi/dib_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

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
    // How rows of wide storage are written: through the cache, or with
    // stores that bypass it (unfenced: StreamFence orders them), for
    // destinations too large to stay in the cache.
    enum class Stores : std::uint8_t { Cached, Streamed };
    // Span into wide storage with stores that bypass the cache (unfenced);
    // false, writing nothing, where there is no such path (the caller then
    // uses Span).
    bool SpanWide(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                  std::uint8_t* dst) const;
    // Source pixels cols[0 .. count - 1] of a row whose first `available`
    // pixels are there (every column below that) into count target pixels.
    // The columns run one way (ascending or descending).
    void Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                std::int32_t count, std::uint8_t* dst) const;
    // Whether GatherWide has a path for this source and target; its offsets
    // are the source columns times ColumnBytes().
    bool GathersWide() const;
    std::uint32_t ColumnBytes() const;
    // Gather into wide storage of the pixels at byte offsets offsets[0 ..
    // count - 1] of a row whose first `available` pixels are there, running
    // one way: one load per pixel and no conversion but the table of an
    // 8-bit source. `next`, when not null, is the row drawn after this one,
    // whose bytes at the same offsets are asked for meanwhile. False, writing
    // nothing, where GathersWide() does not hold.
    bool GatherWide(const std::uint8_t* row, std::int32_t available, const std::uint32_t* offsets,
                    std::int32_t count, std::uint8_t* dst, Stores stores,
                    const std::uint8_t* next) const;
    // Whether HalveWide has a path for this source and target.
    bool Halves() const;
    // Every other pixel of a 24-bit row into wide storage, the 2:1 of a 50 %
    // view: pixels x0, x0 + 2, ..., x0 + 2 * (count - 1), all below
    // `available`, asking for `next` like GatherWide. False, writing
    // nothing, for other sources and targets or where the machine has no
    // shuffles.
    bool HalveWide(const std::uint8_t* row, std::int32_t available, std::int32_t x0,
                   std::int32_t count, std::uint8_t* dst, Stores stores,
                   const std::uint8_t* next) const;
    // Copies count words of wide storage to dst with stores that bypass the
    // cache where the machine has them: for rows too long to stay cached.
    // The copies are unfenced: a later fenced one or StreamFence orders them.
    static void StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count);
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
