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
    // biClrUsed lies at offset 32; a shorter header does not have it.
    if (header.biSize > 32 && header.biClrUsed != 0) {
        return static_cast<WORD>(header.biClrUsed & 0xFFFFu);
    }
    if (header.biBitCount < 24) {
        // The bit leaves a 16-bit value for 16 to 23 bits per pixel: 0.
        return static_cast<WORD>((1u << header.biBitCount) & 0xFFFFu);
    }
    return 0;
}

WORD DibBits(const BITMAPINFOHEADER& header) {
    WORD offset = static_cast<WORD>(header.biSize & 0xFFFFu);
    WORD table = static_cast<WORD>((4u * DibNumColors(header)) & 0xFFFFu);
    offset = static_cast<WORD>((offset + table) & 0xFFFFu);
    // A 40-byte header with BI_BITFIELDS is followed by its three colour masks.
    if (header.biSize == 40 && header.biCompression == BI_BITFIELDS) {
        offset = static_cast<WORD>((offset + 12u) & 0xFFFFu);
    }
    return offset;
}

WORD DibColorsInBlock(const BITMAPINFOHEADER& header, DWORD blockSize) {
    DWORD start = header.biSize & 0xFFFFu;
    DWORD present = blockSize > start ? (blockSize - start) / 4u : 0u;
    DWORD count = DibNumColors(header);
    if (count > present) {
        count = present;
    }
    return static_cast<WORD>(count > 32767u ? 32767u : count);
}

DWORD DibRowBytes(LONG width, WORD bitCount) {
    // Two's-complement product of 32 bits, as the classic arithmetic gives it.
    DWORD bits = static_cast<DWORD>(width) * static_cast<DWORD>(bitCount) + 31u;
    return (bits & ~31u) / 8u;
}

const BYTE* DibRowsIn(const BYTE* block, DWORD blockSize, const BITMAPINFOHEADER& header) {
    DWORD offset = DibBits(header);
    if (offset > blockSize) {
        offset = blockSize;
    }
    return block + offset;
}

SHORT Low16(LONG value) {
    return static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(value) & 0xFFFFu));
}
