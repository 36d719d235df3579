// Reading DIB headers and colour tables, bounded by the bytes that are there.
#include "platform/gdi/dib_header.h"

#include "platform/gdi/checked_size.h"

namespace gdi {

namespace {

// Little-endian fields of which `limit` bytes may be read; bytes beyond it
// read as 0.
class FieldReader {
  public:
    FieldReader(const std::uint8_t* base, std::uint64_t limit) : base_(base), limit_(limit) {}
    // Put together from single bytes, so the offset needs no alignment and a field cut off by the
    // limit keeps the bytes that are there: with a limit of 6, U32(4) returns two real low bytes
    // under two zero ones.
    std::uint32_t U32(std::uint64_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    std::uint32_t U16(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(Byte(offset)) |
               (static_cast<std::uint32_t>(Byte(offset + 1)) << 8);
    }
    std::uint8_t Byte(std::uint64_t offset) const { return offset < limit_ ? base_[offset] : 0; }

  private:
    const std::uint8_t* base_;
    std::uint64_t limit_;
};

}  // namespace

bool ReadDibHeader(const void* info, std::uint64_t room, DibHeader* out) {
    const auto* base = static_cast<const std::uint8_t*>(info);
    FieldReader block(base, room);
    DibHeader h;
    h.size = block.U32(0);
    // With no room the length reads as 0 and is refused here, before any byte is touched.
    if (h.size != 12 && (h.size < 16 || h.size > 0xFFFFu))
        return false;
    // Stops at the header's own length too, so that a 16-byte header yields 0 for compression and
    // clrUsed instead of bytes of the colour table behind it.
    FieldReader header(base, room < h.size ? room : h.size);
    if (h.size == 12) {
        h.width = header.U16(4);
        h.height = header.U16(6);
        h.bitCount = header.U16(10);
        h.compression = 0;
        h.entryBytes = 3;
    } else {
        // The cast to 32 signed bits comes before the widening, so 0xFFFFFFFF becomes -1 and not
        // 4294967295.
        h.width = static_cast<std::int32_t>(header.U32(4));
        h.height = static_cast<std::int32_t>(header.U32(8));
        h.bitCount = header.U16(14);
        h.compression = header.U32(16);
        h.clrUsed = header.U32(32);
    }
    const FieldReader& masks = h.size >= 52 ? header : block;
    // After a 40-byte header the masks lie at 40, 44 and 48, past what `header` may read, hence
    // the reader for the whole block.
    const std::uint64_t at = h.size >= 52 ? 40 : h.size;
    for (std::uint64_t i = 0; i < 3; ++i)
        h.masks[i] = masks.U32(at + 4 * i);
    *out = h;
    return true;
}

std::uint32_t ReadColorTable(const void* info, std::uint64_t room, const DibHeader& header,
                             std::uint32_t count, std::uint32_t* rgb) {
    const auto* base = static_cast<const std::uint8_t*>(info);
    std::uint32_t i = 0;
    for (std::uint64_t end = 0; i < count; ++i) {
        // `end` is where entry i stops. With a 40-byte header, 4-byte entries and room 50, the
        // ends are 44, 48 and 52, so two entries are read.
        if (!CheckedSize(std::uint64_t{i} + 1u, header.entryBytes, header.size, room, &end))
            break;  // the rest is not there
        const std::uint8_t* p = base + (end - header.entryBytes);
        rgb[i] = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
                 (static_cast<std::uint32_t>(p[2]) << 16);
    }
    return i;
}

}  // namespace gdi
