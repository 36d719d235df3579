/*
 * Builds the one-bit image that a black-and-white conversion leaves behind, with the size check
 * and messages around it. MonoLayoutOf fixes header and block size first; StoreMonoImage then
 * relies on that layout for its allocation and for how much to blacken.
 */
#include "ops/mono_dib.h"

#include "app/dib_window.h"
#include "framework/wrap16.h"
#include "image/dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::int64_t kLargestDeviceSize = 32767;

// A header's height may be negative, so the range reaches equally far below zero: -32767 fits,
// -32768 does not.
bool FitsDeviceBitmap(LONG value) {
    const std::int64_t v = value;
    return v >= -kLargestDeviceSize && v <= kLargestDeviceSize;
}

}  // namespace

bool FitsDeviceBitmaps(const BITMAPINFOHEADER& header) {
    return FitsDeviceBitmap(header.biWidth) && FitsDeviceBitmap(header.biHeight);
}

bool RefuseTooLarge(const DibWindow& window, const BITMAPINFOHEADER& header) {
    if (FitsDeviceBitmaps(header)) {
        return false;
    }
    window.Warn("This bitmap is too large to convert");
    return true;
}

void ReportOutOfMemory(const DibWindow& window) {
    window.Warn("Out of memory");
}

MonoLayout MonoLayoutOf(LONG width, LONG height) {
    // Fields left at zero mean an uncompressed image with the full two-entry table. A 10 x 3 image
    // has rows padded to 4 bytes, so its block takes 4 x 3 + 48 = 60 bytes.
    MonoLayout layout{};
    layout.header.biSize = 40;
    layout.header.biWidth = width;
    layout.header.biHeight = height;
    layout.header.biPlanes = 1;
    layout.header.biBitCount = 1;
    // Wraps in 32 bits as the classic arithmetic does.
    layout.blockSize = DibRowBytes(width, 1) * static_cast<DWORD>(height) + kMonoRowsOffset;
    return layout;
}

bool StoreMonoImage(HGLOBAL* dib, HDC dc, HBITMAP mono, const MonoLayout& layout) {
    // The handle is stored only once the new block is filled, so a false return leaves `*dib` as
    // it was.
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, layout.blockSize);
    if (image == nullptr) {
        return false;
    }
    auto* block = static_cast<BYTE*>(GlobalLock(image));
    if (block == nullptr) {
        GlobalFree(image);
        return false;
    }
    constexpr RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(block, &layout.header, sizeof layout.header);
    std::memcpy(block + sizeof layout.header, kBlackWhite, sizeof kBlackWhite);
    // The table GetDIBits writes after the header is the same two entries.
    const WORD rows = LowU16(layout.header.biHeight);
    const SHORT written = GetDIBits(dc, mono, 0, rows, block + kMonoRowsOffset,
                                    reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    // Rows the conversion did not write would show the old image's bytes:
    // they are black instead. The rows come bottom first.
    const DWORD done = written > 0 ? std::min<DWORD>(static_cast<DWORD>(written), rows) : 0;
    // With 2 of 3 four-byte rows written, kept is 48 + 8 = 56 and the last 4 of 60 bytes are
    // cleared. If GetDIBits fails, the whole picture is black and the result is still true.
    const DWORD kept = kMonoRowsOffset + done * DibRowBytes(layout.header.biWidth, 1);
    if (kept < layout.blockSize) {
        std::memset(block + kept, 0, layout.blockSize - kept);
    }
    GlobalUnlock(image);
    *dib = image;
    return true;
}
