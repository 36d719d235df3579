// The window object behind a window handle: what the window system keeps of
// each window, beyond what the Qt backend sees of it (window_view.h).
#pragma once

#include "platform/user/window_view.h"

#include <string>
#include <vector>

namespace user {

struct Window : WindowView {
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    WORD id = 0;
    std::vector<WORD_PTR> words;

    bool minMaxStale = false;  // resized by the user since WM_GETMINMAXINFO

    // Whether a backing store is made when something is first drawn
    // (EnsureSurface).
    bool paintable = false;
    std::vector<RECT> invalid;  // client coordinates, disjoint after merging
    bool erase = false;
    HDC eraseDC = nullptr;  // the context of a WM_ERASEBKGND being sent

    bool destroying = false;
    bool dead = false;  // destroyed: found by no lookup, freed later (window_lifetime.h)

    // Controls
    bool tracking = false;

    // Dialogs
    DLGPROC dlgProc = nullptr;
    bool ended = false;
    SHORT result = 0;
};

}  // namespace user
