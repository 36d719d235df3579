// System colours: the classic light scheme.
#include "platform/win16.h"

COLORREF GetSysColor(SHORT index) {
    // Indexes 0 to 20 of the classic scheme.
    static constexpr COLORREF kColours[] = {
        RGB(192, 192, 192),  // scroll bar
        RGB(0, 128, 128),    // desktop background
        RGB(0, 0, 128),      // active caption
        RGB(255, 255, 255),  // inactive caption
        RGB(255, 255, 255),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(192, 192, 192),  // active border
        RGB(192, 192, 192),  // inactive border
        RGB(255, 255, 232),  // application workspace
        RGB(0, 0, 128),      // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(192, 192, 192),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // grey text
        RGB(0, 0, 0),        // button text
        RGB(0, 0, 0),        // inactive caption text
        RGB(255, 255, 255),  // button highlight
    };
    constexpr SHORT kCount = static_cast<SHORT>(sizeof(kColours) / sizeof(kColours[0]));
    if (index < 0 || index >= kCount)
        return 0;
    return kColours[index];
}
