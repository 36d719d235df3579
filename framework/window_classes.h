// The two window classes of the framework. Each ends the process when its
// class cannot be registered.
#pragma once

#include "platform/win16.h"

void RegisterMainClass(HICON hIcon);
void RegisterScrollClass();
