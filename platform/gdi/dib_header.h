// The fields of a DIB header as every graphics call reads them: the 12-byte
// core layout and the longer ones, read only as far as the block holding
// them goes. Shared by the files of platform/gdi.
#pragma once

#include <cstdint>

namespace gdi {

struct DibHeader {
    std::uint32_t size = 0;  // the header's own length
    // As stored: unsigned 16 bits in the core layout, signed 32 bits in the
    // others (a negative height: rows stored top row first).
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;  // BI_RGB in the core layout
    std::uint32_t clrUsed = 0;      // 0 in the core layout
    std::uint32_t entryBytes = 4;   // bytes of a colour-table entry: 3 in the core layout
    // Red, green and blue channel masks: inside headers of 52 bytes and more,
    // else in the 12 bytes after the header.
    std::uint32_t masks[3] = {};
};

// Reads the header at `info`, of which `room` bytes may be read; fields past
// its own length or past `room` read as 0. False for a length that is
// neither 12 nor 16 to 65535.
bool ReadDibHeader(const void* info, std::uint64_t room, DibHeader* out);

// The first `count` entries of the colour table after the header as
// 0x00RRGGBB, as many as lie whole within `room`; returns how many.
std::uint32_t ReadColorTable(const void* info, std::uint64_t room, const DibHeader& header,
                             std::uint32_t count, std::uint32_t* rgb);

}  // namespace gdi
