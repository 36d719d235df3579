// What the two black-and-white conversions share: the refusal of images too
// large for a device bitmap, and the one-bit image they write into the image
// block (a 40-byte header, black and white, then the rows).
#pragma once

#include "platform/win16.h"

class DibWindow;

// The rows of the one-bit image begin after its header and two entries.
constexpr DWORD kMonoRowsOffset = 48;

// True when the image's width and height fit the 16-bit sizes of a device
// bitmap.
bool FitsDeviceBitmaps(const BITMAPINFOHEADER& header);

// True, after telling the user, when the image is wider or taller than the
// 16-bit sizes of a device bitmap hold. Nothing else is touched.
bool RefuseTooLarge(const DibWindow& window, const BITMAPINFOHEADER& header);

// "Out of memory" over the main window.
void ReportOutOfMemory(const DibWindow& window);

// The one-bit image of `width` x `height` pixels: its header and the size of
// its block, DibRowBytes(width, 1) x height + 48 in 32-bit arithmetic.
struct MonoLayout {
    BITMAPINFOHEADER header;
    DWORD blockSize;
};
MonoLayout MonoLayoutOf(LONG width, LONG height);

// Resizes the image block `*dib` to the one-bit image (storing the handle
// the resize returns) and fills it from `mono`, a one-bit device bitmap that
// no context holds: the header, black and white, then the rows GetDIBits
// writes, and black rows for any it does not. False, with the block
// untouched, when it cannot be resized; false too when it cannot be locked
// once resized (it then holds the old bytes as far as they fit).
bool StoreMonoImage(HGLOBAL* dib, HDC dc, HBITMAP mono, const MonoLayout& layout);
