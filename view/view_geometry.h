// The arithmetic of the image view: the displayed size of the image in each
// view mode, and the mapping of a client rectangle to paint onto the part of
// the image that belongs there. Displayed geometry is 16-bit signed; the Fit
// mode scales in 32 bits. Pure functions of their arguments.
#pragma once

#include "platform/win16.h"

// The step in pixels of one scroll position while the image scrolls.
constexpr WORD kViewScrollStep = 16;

// (0, 0, dispW, dispH) for image size W x H; cw and ch (the client size)
// matter only in the Fit mode.
RECT DisplayRect(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch);

// Reduces `paint` (client coordinates) to the part that shows the image and
// returns the source rectangle in DIB coordinates (origin at the bottom-left
// corner: top is the first row to draw counted from the bottom).
RECT MapRectToSource(WORD mode, LONG width, LONG height, SHORT cw, SHORT ch, WORD hPos, WORD vPos,
                     RECT* paint);
