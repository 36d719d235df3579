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

// True when `address` lies in a live block from its start to its end
// inclusive (start <= address <= start + size), a size-0 block included, or
// in memory declared by a live TrustedRange; the extent is then written to
// `out`. A block's end is never the start of another block.
bool FindBlock(const void* address, BlockExtent* out);

// Bytes from `address` to the end of the block or trusted range it lies in;
// 0 when it lies in none: memory nobody vouches for is out of bounds.
std::size_t BlockRoom(const void* address);

// Memory that the platform owns itself, outside every block, declared for the
// lifetime of this object so that the calls given pointers into it bound them
// by its extent as they bound a block's. A range that overlaps a block or
// another range is not declared (Declared() is false): calls then find
// nothing there.
class TrustedRange {
  public:
    TrustedRange(const void* start, std::size_t size);
    ~TrustedRange();
    TrustedRange(const TrustedRange&) = delete;
    TrustedRange& operator=(const TrustedRange&) = delete;
    bool Declared() const { return declared_; }

  private:
    std::uintptr_t start_;
    bool declared_;
};

// The largest request GlobalAlloc grants now; whatever is made from outside
// data (a picture from the clipboard) is held to it too.
std::uint64_t MemoryLimit();

// Test interface: requests beyond `bytes` are refused as if the memory could
// not be had (0 restores the default limit). The limit holds for memory
// blocks and for the pixels of device bitmaps.
void SetMemoryLimit(std::uint64_t bytes);

// Test interface: a block holds at most `locks` locks at once, further
// GlobalLock calls failing as if the lock count were used up (0 restores the
// count's own limit).
void SetLockLimit(std::uint32_t locks);

}  // namespace kernel
