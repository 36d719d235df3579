// The common base of child windows; no fields and no behaviour of its own.
#pragma once

#include "framework/window.h"

class ChildWindow : public Window {};
