#pragma once

#include "platform/win16.h"

// Reads the BMP file at `path` into a new movable block of bfSize - 14 bytes
// (not zero-filled), in chunks of 8192 bytes under the wait cursor, and
// checks it. A bfSize of 14 or more that the file cannot hold is refused
// before the block is asked for. Returns null with the block in `*dib`, or the message that
// tells the user why the file is refused, with `*dib` null and nothing left
// allocated.
LPCSTR ReadBmpFile(LPCSTR path, HGLOBAL* dib);
