#include "image/paste_bitmap.h"

void PasteBitmap(DibWindow* /*window*/) {}
