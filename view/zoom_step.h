// Zooming by steps through the fixed view modes in size order: Shrink 50%,
// Normal size, Zoom 200%, Zoom 400%.
#pragma once

#include "platform/win16.h"

// The view mode `steps` fixed modes larger than `mode` (smaller when
// negative), stopping at either end. From Fit in window the steps start at
// the fixed mode nearest to the scale at which a `width` x `height` image
// fits a client area of `cw` x `ch` (Normal size when there is none).
WORD ZoomedMode(WORD mode, SHORT steps, LONG width, LONG height, SHORT cw, SHORT ch);
