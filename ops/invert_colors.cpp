#include "ops/invert_colors.h"

void InvertColors(DibWindow* /*window*/) {}
