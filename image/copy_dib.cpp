#include "image/copy_dib.h"

void CopyDib(DibWindow* /*window*/) {}
