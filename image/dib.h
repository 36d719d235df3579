// The rules of a packed DIB: one block holding a BITMAPINFOHEADER, the colour
// table and the bottom-up pixel rows.
#pragma once

#include "platform/win16.h"

// A copy of the header at the start of a block of `blockSize` bytes, cut to
// the block: a field that does not lie inside it is 0, so a short block never
// makes anyone read past its end.
BITMAPINFOHEADER CopyDibHeader(const void* block, DWORD blockSize);

// Number of colour-table entries (0: no colour table).
WORD DibNumColors(const BITMAPINFOHEADER& header);

// Offset of the first pixel row from the start of the block. Kept within the
// first 64 KB of the block: the sum wraps in 16 bits.
WORD DibBits(const BITMAPINFOHEADER& header);

// Colour-table entries that lie wholly inside a block of `blockSize` bytes:
// DibNumColors cut to the entries present, and to 32767 so that the count
// stays positive as a signed 16-bit value. The table begins at the low 16
// bits of biSize.
WORD DibColorsInBlock(const BITMAPINFOHEADER& header, DWORD blockSize);

// Where the rows of an image begin in its block; rows that would begin past
// the block's end are handed as its end, where the graphics calls find
// nothing to read.
const BYTE* DibRowsIn(const BYTE* block, DWORD blockSize, const BITMAPINFOHEADER& header);

// Bytes per pixel row: the row's bits rounded up to whole 32-bit words.
DWORD DibRowBytes(LONG width, WORD bitCount);
