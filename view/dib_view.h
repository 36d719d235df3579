// The child window that shows the document's image at the current view
// mode, scrolled in steps of 16 pixels, with a one-pixel black frame. It
// keeps no picture of its own: it reads the document through its parent.
#pragma once

#include "framework/scroll_window.h"

class DibWindow;

class DibView : public ScrollWindow {
  public:
    DibView(DibWindow* parent, const RECT& rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Names the view after the file the document's title shows, or "Image"
    // when the title shows none.
    void Rename();

  private:
    DibWindow& Document() const;
    void ComputeRanges();
    void Paint();
};
