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
    // Also tells a screen reader what the view now shows (Describe).
    void Invalidate(const RECT* rect) override;
    // Names the view after the file the document's title shows, or "Image"
    // when the title shows none.
    void Rename();

  private:
    DibWindow& Document() const;
    // The view's description: the image's size, depth and the view mode
    // ("64 x 48 pixels, 8 bits, Normal size"), or "No image".
    void Describe();
    void ComputeRanges();
    void Paint();
};
