// The view geometry applied to the view window: its client size (Fit mode)
// and its scroll positions.
#pragma once

#include "platform/win16.h"

class DibView;

// (0, 0, dispW, dispH): the image's displayed size in `mode`.
RECT DisplaySize(const DibView& view, WORD mode, const BITMAPINFOHEADER& header);

// Reduces `paint` to the destination that shows the image and returns the
// source rectangle in DIB coordinates.
RECT MapPaintRect(const DibView& view, WORD mode, const BITMAPINFOHEADER& header, RECT* paint);
