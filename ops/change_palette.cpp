#include "ops/change_palette.h"

void ChangePalette(DibWindow* /*window*/) {}
