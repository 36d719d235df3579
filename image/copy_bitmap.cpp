#include "image/copy_bitmap.h"

void CopyBitmap(DibWindow* /*window*/) {}
