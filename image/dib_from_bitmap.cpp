#include "image/dib_from_bitmap.h"

#include "framework/wrap16.h"
#include "image/dib.h"

#include <cstring>

namespace {

constexpr DWORD kHeaderBytes = 40;

}  // namespace

HGLOBAL DibFromBitmap(HWND window, HBITMAP bitmap) {
    BITMAP bm{};
    GetObject(bitmap, 14, &bm);

    // The bit count and the table size are 16-bit values: 16 to 23 bits
    // shift the one bit out, leaving no table.
    const WORD bitCount = MulU16(bm.bmPlanes, bm.bmBitsPixel);
    const WORD colors = bitCount < 24 ? LowU16(1u << bitCount) : 0;
    const DWORD rowBytes = DibRowBytes(bm.bmWidth, bitCount);
    const WORD headAndTable = LowU16(4u * colors + kHeaderBytes);
    const DWORD size = rowBytes * static_cast<DWORD>(static_cast<LONG>(bm.bmHeight)) + headAndTable;

    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (dib == nullptr) {
        return nullptr;
    }
    auto* block = static_cast<BYTE*>(GlobalLock(dib));
    HDC dc = GetDC(window);
    // A size that wrapped may leave less than the header and table: only
    // what lies inside the block is written.
    if (block != nullptr && size >= kHeaderBytes) {
        BITMAPINFOHEADER header{};
        header.biSize = kHeaderBytes;
        header.biWidth = bm.bmWidth;
        header.biHeight = bm.bmHeight;
        header.biPlanes = 1;
        header.biBitCount = bitCount;
        std::memcpy(block, &header, sizeof header);
        const DWORD room = (size - kHeaderBytes) / 4u;
        const UINT entries = colors < room ? colors : static_cast<UINT>(room);
        GetSystemPaletteEntries(dc, 0, entries,
                                reinterpret_cast<PALETTEENTRY*>(block + kHeaderBytes));
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), block + kHeaderBytes + 4u * colors,
                  reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    }
    if (block != nullptr) {
        GlobalUnlock(dib);
    }
    ReleaseDC(window, dc);
    return dib;
}
