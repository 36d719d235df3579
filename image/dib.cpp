/*
 * Works out where the parts of a packed DIB lie. The copy made by CopyDibHeader feeds the
 * functions that locate the colour table and the rows, while DibRowBytes needs just a width and a
 * bit count.
 */
#include "image/dib.h"

#include <cstring>

BITMAPINFOHEADER CopyDibHeader(const void* block, DWORD blockSize) {
    BITMAPINFOHEADER header{};
    if (block != nullptr) {
        DWORD n = blockSize < sizeof header ? blockSize : static_cast<DWORD>(sizeof header);
        std::memcpy(&header, block, n);
    }
    return header;
}

WORD DibNumColors(const BITMAPINFOHEADER& header) {
    return PackedDibColors(&header);
}

WORD DibBits(const BITMAPINFOHEADER& header) {
    return PackedDibRowsOffset(&header);
}

WORD DibColorsInBlock(const BITMAPINFOHEADER& header, DWORD blockSize) {
    DWORD start = header.biSize & 0xFFFFu;
    // With biSize 40 and a block of 100 bytes, 60 bytes remain: 15 entries are present, and a
    // count of 256 is cut to 15.
    DWORD present = blockSize > start ? (blockSize - start) / 4u : 0u;
    DWORD count = DibNumColors(header);
    if (count > present) {
        count = present;
    }
    return static_cast<WORD>(count > 32767u ? 32767u : count);
}

DWORD DibRowBytes(LONG width, WORD bitCount) {
    return PackedDibRowStride(width, bitCount);
}

const BYTE* DibRowsIn(const BYTE* block, DWORD blockSize, const BITMAPINFOHEADER& header) {
    DWORD offset = DibBits(header);
    if (offset > blockSize) {
        offset = blockSize;
    }
    return block + offset;
}
