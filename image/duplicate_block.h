#pragma once

#include "platform/win16.h"

// A new movable, zero-filled block of `block`'s size holding its bytes (left
// zero when either block cannot be locked). Null when no block of that size
// can be had.
HGLOBAL DuplicateBlock(HGLOBAL block);
