#include "ops/convert_to_mono.h"

void ConvertToMono(DibWindow* /*window*/) {}
