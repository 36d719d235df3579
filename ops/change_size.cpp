#include "ops/change_size.h"

void ChangeSize(DibWindow* /*window*/) {}
