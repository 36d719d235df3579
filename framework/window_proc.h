// The one window procedure of both framework classes: it finds the object
// bound to the window and hands the message to its WindowProc.
#pragma once

#include "platform/win16.h"

LRESULT KELWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
