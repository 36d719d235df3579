// What the program hands over to the clipboard, and its offer to other
// programs: a BMP file and a PNG, read a piece at a time, on the GUI thread
// or, through the content's gate, on the threads of the desktop's
// connection. The open/empty/set/get/close rules are clipboard.cpp's.
#pragma once

#include "platform/kernel/memory_blocks.h"
#include "platform/user/desktop_clipboard.h"
#include "platform/win16.h"

#include <memory>

namespace user::clip {

class Gate;

// Makes the calling thread the one that alone touches contents.
void SetGuiThread();

// What the program handed over in one opening of the clipboard, freed when
// the clipboard lets it go. Only the GUI thread touches it; other programs
// reach it through its offer.
class Content {
  public:
    HGLOBAL dib = nullptr;
    HBITMAP bitmap = nullptr;
    const std::shared_ptr<Gate> gate;

    Content();
    ~Content();
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    bool Empty() const { return !dib && !bitmap; }
};

// The offer of `content` to other programs, which reads it only while it
// lives.
std::shared_ptr<desktop::Offer> MakeOffer(const Content& content);

// A 32-bit top-down header for pictures of 0x00RRGGBB pixels.
BITMAPINFO PictureInfo(int width, int height);

// A picture's pixels and the header that describes them lie in no memory
// block: declared as the platform's own for the display services, which
// then read and write only within them.
struct TrustedPicture {
    TrustedPicture(const void* pixels, int width, int height, const BITMAPINFO& info);
    kernel::TrustedRange header;
    kernel::TrustedRange pixels;
};

}  // namespace user::clip
