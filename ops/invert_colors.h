#pragma once

#include "platform/win16.h"

class DibWindow;

// Inverts every entry of the colour table.
void InvertColors(DibWindow* window);

// Replaces red, green and blue of each colour-table entry that lies in the
// image block of `blockSize` bytes by its complement.
void InvertColorTable(BYTE* block, DWORD blockSize);
