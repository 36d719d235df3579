// Where a packed DIB holds its colour table and rows, and the BMP file
// header before one, in the 16- and 32-bit arithmetic the program's image
// and the clipboard's BMP files share.
#include "platform/win16.h"

namespace {

constexpr DWORD kFileHeaderBytes = sizeof(BITMAPFILEHEADER);

// The red, green and blue masks follow a 40-byte BI_BITFIELDS header.
DWORD MaskBytes(const BITMAPINFOHEADER& h) {
    return h.biSize == 40 && h.biCompression == BI_BITFIELDS ? 12u : 0u;
}

DWORD TableBytes(const BITMAPINFOHEADER& h) {
    return (4u * PackedDibColors(&h)) & 0xFFFFu;
}

}  // namespace

WORD PackedDibColors(const BITMAPINFOHEADER* header) {
    if (!header)
        return 0;
    if (header->biSize > 32 && header->biClrUsed != 0)
        return static_cast<WORD>(header->biClrUsed & 0xFFFFu);
    if (header->biBitCount < 24)
        return static_cast<WORD>((1u << header->biBitCount) & 0xFFFFu);
    return 0;
}

WORD PackedDibRowsOffset(const BITMAPINFOHEADER* header) {
    if (!header)
        return 0;
    return static_cast<WORD>(
        ((header->biSize & 0xFFFFu) + TableBytes(*header) + MaskBytes(*header)) & 0xFFFFu);
}

DWORD PackedDibRowStride(LONG width, WORD bitCount) {
    const DWORD bits = static_cast<DWORD>(width) * DWORD{bitCount} + 31u;
    return (bits & ~31u) / 8u;
}

void FillBmpFileHeader(const BITMAPINFOHEADER* header, DWORD dibBytes, BITMAPFILEHEADER* out) {
    if (!header || !out)
        return;
    const BITMAPINFOHEADER& h = *header;
    out->bfType = BMP_FILE_TYPE;
    out->bfSize = dibBytes + kFileHeaderBytes;
    out->bfReserved1 = 0;
    out->bfReserved2 = 0;
    out->bfOffBits = kFileHeaderBytes + h.biSize + TableBytes(h) + MaskBytes(h);
}
