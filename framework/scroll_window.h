// A bordered child window of class "KELW_Scroll" with both standard scroll
// bars. Per axis it keeps a position, a count of positions and a step in
// pixels, and moves the client contents by whole steps. It paints nothing.
#pragma once

#include "framework/child_window.h"

class ScrollWindow : public ChildWindow {
  public:
    // rect: the outer rectangle in the parent's client coordinates.
    ScrollWindow(Window* parent, const RECT& rect, SHORT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Positions at or beyond the count, or equal to the current one, are refused.
    void SetHPos(WORD pos);
    void SetVPos(WORD pos);
    void SetHRange(WORD count, WORD step);
    void SetVRange(WORD count, WORD step);
    WORD GetHPos() const { return hPos; }
    WORD GetVPos() const { return vPos; }

    SHORT id;
    Window* parent;
    WORD vPos;
    WORD vCount;
    WORD vStep;
    WORD hPos;
    WORD hCount;
    WORD hStep;

  private:
    void SetPos(SHORT bar, WORD pos);
    void SetRange(SHORT bar, WORD count, WORD step);
};
