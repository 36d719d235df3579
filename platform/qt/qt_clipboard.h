// The desktop clipboard through Qt, and the pictures it carries. What the
// program offers is rendered only when another program asks; what another
// program offers is read as untrusted bytes. The classic rules (opening,
// owning, handles) live in platform/user/clipboard.cpp; this only moves
// bytes and pictures. No Qt type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qtbackend {

// A picture as 0xFFRRGGBB pixels, top row first, `stride` pixels a row.
struct Picture {
    int width = 0;
    int height = 0;
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
};

// What the program put on the clipboard, asked on the GUI thread at any
// time while the desktop clipboard holds it.
class ClipboardContent {
  public:
    virtual ~ClipboardContent() = default;
    // The MIME types offered, fixed for the content's life.
    virtual std::vector<std::string> Types() const = 0;
    // Hands the bytes of `type` to `sink` a piece at a time; false when
    // they cannot be made or `sink` refuses them.
    virtual bool Render(
        const std::string& type,
        const std::function<bool(const std::uint8_t*, std::size_t)>& sink) const = 0;
};

// Makes `content` the desktop clipboard's (null: empties it). Other
// programs are served from it until the clipboard is next replaced.
void PublishClipboard(std::shared_ptr<const ClipboardContent> content);
// True while the desktop clipboard still holds what was published last.
bool ClipboardIsOurs();
// Called on the GUI thread whenever the desktop clipboard changes, through
// this program or another.
void SetClipboardChangeHandler(void (*handler)());
// The MIME types the desktop clipboard offers. With some platforms Qt asks
// the owner and waits for its answer.
std::vector<std::string> ClipboardTypes();
// Calls `use` with the bytes of one type; false when there are none.
bool ReadClipboard(const std::string& type,
                   const std::function<bool(const std::uint8_t*, std::size_t)>& use);

// Pictures, on any thread.

// A MIME type of a BMP file (image/bmp and its older names).
bool IsBmpType(const std::string& type);
// The types among `offered` whose pictures Qt reads, PNG first.
std::vector<std::string> PictureTypes(const std::vector<std::string>& offered);
// A picture decoded from another program's bytes, opaque (transparent
// parts over white). It may be decoded on one thread and used on another.
class DecodedPicture {
  public:
    DecodedPicture();
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    // False when the bytes hold no picture Qt reads, or when it is refused
    // before decoding: its announced size is not that of a device bitmap
    // (1 to 32767 pixels either way) or its pixels would take more than
    // `maxBytes`.
    bool Decode(const std::uint8_t* bytes, std::size_t count, std::uint64_t maxBytes);
    // The picture decoded last; 0 x 0 when there is none.
    Picture View() const;

  private:
    struct Image;
    std::unique_ptr<Image> image_;
};

// Qt's platform is X11: the clipboard may be reached over a connection of
// the program's own.
bool OnX11();
// Runs `task` on the GUI thread when its event loop next runs (also inside
// modal loops and waits); from any thread.
void PostToGuiThread(std::function<void()> task);

}  // namespace qtbackend
