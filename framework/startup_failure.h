// The end of a start-up that cannot go on.
#pragma once

#include "platform/win16.h"

// Shows `text` in a stop box with no owner, then ends the process with exit
// code 1. Nothing is cleaned up.
[[noreturn]] void StartupFailure(LPCSTR text, LPCSTR caption);
