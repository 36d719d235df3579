#include "image/bmp_file_header.h"

#include "image/dib.h"

namespace {

void Put16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v & 0xFFu);
    p[1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFFu);
    }
}

}  // namespace

void MakeBmpFileHeader(const BITMAPINFOHEADER& header, DWORD blockSize,
                       BYTE (&out)[kBmpFileHeaderBytes]) {
    Put16(out, 0x4D42);
    Put32(out + 2, blockSize + kBmpFileHeaderBytes);
    Put16(out + 6, 0);
    Put16(out + 8, 0);
    // All 32 bits of biSize; the table size in 16 bits. The three masks of a
    // BI_BITFIELDS image lie before the rows as well.
    WORD table = static_cast<WORD>((4u * DibNumColors(header)) & 0xFFFFu);
    DWORD offBits = kBmpFileHeaderBytes + header.biSize + table;
    if (header.biSize == 40 && header.biCompression == BI_BITFIELDS) {
        offBits += 12;
    }
    Put32(out + 10, offBits);
}
