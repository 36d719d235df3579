// The desktop clipboard. What the program's clipboard holds is offered to
// other programs and rendered only when one of them asks; what another
// program offers is read as untrusted bytes. The classic rules (opening,
// owning, handles) live in platform/user/clipboard.cpp; this only moves
// bytes and pictures. No Qt type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qtbackend {

// A picture as 0xFFRRGGBB pixels, top row first, `stride` pixels a row.
struct Picture {
    int width = 0;
    int height = 0;
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
};

// What the program put on the clipboard. Called on the GUI thread, at any
// time while the desktop clipboard holds it.
class ClipboardContent {
  public:
    virtual ~ClipboardContent() = default;
    // A packed DIB, offered as a BMP file.
    virtual bool HasDib() const = 0;
    // Calls `use` with the 14-byte file header and the packed DIB; false
    // when there is none.
    virtual bool ReadBmpFile(
        const std::function<void(const std::uint8_t* fileHeader, const std::uint8_t* dib,
                                 std::size_t dibBytes)>& use) const = 0;
    // The size of the picture shown by the content; false when it has none
    // that can be drawn.
    virtual bool PictureSize(int* width, int* height) const = 0;
    // Draws the picture into `out`, which has the size PictureSize gave.
    virtual bool DrawPicture(const Picture& out) const = 0;
};

// Makes `content` the desktop clipboard's (null: empties it). Other
// programs are served from it until the clipboard is next replaced.
void PublishClipboard(std::shared_ptr<const ClipboardContent> content);
// True while the desktop clipboard still holds what was published last.
bool ClipboardIsOurs();
// Called on the GUI thread whenever the desktop clipboard changes, through
// this program or another.
void SetClipboardChangeHandler(void (*handler)());

// Another program's content.

// A BMP file (image/bmp) is offered.
bool OffersBmp();
// A picture in a format Qt reads is offered (PNG, JPEG, GIF, BMP, ...).
bool OffersPicture();
// Calls `use` with the bytes of the BMP file offered; false when there is
// none. The bytes are not checked.
bool ReadBmp(const std::function<bool(const std::uint8_t* bytes, std::size_t count)>& use);
// Decodes the picture offered and calls `use` with it. Refused before
// decoding when the announced size is not that of a device bitmap (1 to
// 32767 pixels either way) or its pixels would take more than `maxBytes`.
bool ReadPicture(std::uint64_t maxBytes, const std::function<bool(const Picture&)>& use);

// For tests: the desktop clipboard as another program sees it.

// Replaces the content as another program would: each MIME type with its
// bytes (a type with no bytes is announced without data).
void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types);
// The MIME types offered, and the bytes of one of them.
std::vector<std::string> ClipboardTypes();
std::vector<std::uint8_t> ClipboardBytes(const std::string& type);

}  // namespace qtbackend
