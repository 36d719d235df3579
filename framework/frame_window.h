// A top-level window of class "KELW_Main".
#pragma once

#include "framework/window.h"

class FrameWindow : public Window {
  public:
    // Creates the system window at once, hidden.
    FrameWindow(LPCSTR title, HMENU hMenu);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
