#pragma once

#include "platform/win16.h"

constexpr DWORD kBmpFileHeaderBytes = 14;

// The file header written before an image block of `blockSize` bytes that
// begins with `header`: "BM", the file's length and the offset of the rows.
void MakeBmpFileHeader(const BITMAPINFOHEADER& header, DWORD blockSize,
                       BYTE (&out)[kBmpFileHeaderBytes]);
