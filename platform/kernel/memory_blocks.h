// Which memory block an address lies in, so that callers given a pointer into
// a block (a DIB header, its rows) never reach past the block's end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernel {

struct BlockExtent {
    const std::uint8_t* start;
    std::size_t size;  // the size that GlobalSize reports
};

// True when `address` lies inside a live block (start <= address < start +
// size); the extent is then written to `out`.
bool FindBlock(const void* address, BlockExtent* out);

// The largest request GlobalAlloc grants now; whatever is made from outside
// data (a picture from the clipboard) is held to it too.
std::uint64_t MemoryLimit();

// Test interface: requests beyond `bytes` are refused as if the memory could
// not be had (0 restores the default limit). The limit holds for memory
// blocks and for the pixels of device bitmaps.
void SetMemoryLimit(std::uint64_t bytes);

}  // namespace kernel
