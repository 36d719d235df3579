// The clipboard calls over the desktop clipboard. CF_DIB carries a movable
// memory block holding a packed DIB, CF_BITMAP a device bitmap. What the
// program hands over is the clipboard's from then on and is freed by it once
// replaced; what the program reads stays the clipboard's. The program's
// content is offered to other programs (clipboard_offer.cpp) for as long as
// it runs or until the clipboard is replaced; another program's content is
// read as untrusted bytes and turned into handles kept until the clipboard
// changes. No call waits on another program but GetClipboardData, which
// waits for the data while the windows keep painting.
#include "platform/user/clipboard.h"

#include "platform/kernel/memory_blocks.h"
#include "platform/user/clipboard_offer.h"
#include "platform/user/desktop_clipboard.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

using user::clip::Content;

constexpr std::size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);

struct Clipboard {
    bool open = false;
    HWND holder = nullptr;
    // Being filled between EmptyClipboard and CloseClipboard.
    std::shared_ptr<Content> pending;
    // Published last, while the desktop clipboard still holds it.
    std::shared_ptr<Content> published;
    // Made from another program's content; the clipboard's until it changes.
    HGLOBAL foreignDib = nullptr;
    HBITMAP foreignBitmap = nullptr;
    // The desktop clipboard changed while open: handles given out stay
    // valid until it closes.
    bool changedWhileOpen = false;
    // Counts openings, closings, emptyings and drops of another program's
    // content: a wait for data that sees it move has been overtaken.
    unsigned generation = 0;
};

Clipboard& State() {
    static Clipboard clipboard;
    return clipboard;
}

void DropForeign(Clipboard& c) {
    if (c.foreignDib)
        GlobalFree(c.foreignDib);
    if (c.foreignBitmap)
        DeleteObject(c.foreignBitmap);
    c.foreignDib = nullptr;
    c.foreignBitmap = nullptr;
    ++c.generation;
}

// Lets go of what the desktop clipboard no longer holds.
void Settle(Clipboard& c) {
    DropForeign(c);
    if (c.published && !user::desktop::Ours())
        c.published.reset();
}

void OnDesktopChange() {
    Clipboard& c = State();
    if (c.open)
        c.changedWhileOpen = true;
    else
        Settle(c);
}

// Everything the clipboard holds is freed as the process ends.
void ReleaseAtExit() {
    Clipboard& c = State();
    c.open = false;
    c.pending.reset();
    c.published.reset();
    DropForeign(c);
    user::desktop::Shutdown();
}

Clipboard& Ready() {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        user::clip::SetGuiThread();
        // The memory blocks outlive the handler below.
        kernel::MemoryLimit();
        Clipboard& c = State();
        user::desktop::Init(OnDesktopChange);
        std::atexit(ReleaseAtExit);
        return c;
    }
    return State();
}

// The content the calls answer from: what is being put there in this
// opening, else what the program published while the desktop still holds
// it, else none (another program's). What another program replaced is let
// go of by Settle, never while a handle from it may be in use.
const Content* OwnContent(const Clipboard& c) {
    if (c.pending)
        return c.pending.get();
    if (c.published && user::desktop::Ours())
        return c.published.get();
    return nullptr;
}

bool OffersBmp(const std::vector<std::string>& types) {
    return std::any_of(types.begin(), types.end(), qtbackend::IsBmpType);
}

// Another program's BMP file as a packed DIB: everything after the file
// header. bfSize is not read, as a reader of files reads it to cut the DIB:
// what is offered is the whole file, whatever its header says.
HGLOBAL ReadForeignDib(const std::vector<std::string>& types) {
    const auto type = std::find_if(types.begin(), types.end(), qtbackend::IsBmpType);
    if (type == types.end())
        return nullptr;
    HGLOBAL block = nullptr;
    user::desktop::Read(*type, kernel::MemoryLimit() + kFileHeaderBytes,
                        [&](const std::uint8_t* bytes, std::size_t count) {
                            if (count < kFileHeaderBytes ||
                                (bytes[0] | (bytes[1] << 8)) != BMP_FILE_TYPE)
                                return false;
                            const std::size_t dibBytes = count - kFileHeaderBytes;
                            if (dibBytes > 0xFFFFFFFFu)
                                return false;
                            block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dibBytes));
                            void* to = GlobalLock(block);
                            if (!to) {
                                if (block)
                                    GlobalFree(block);
                                block = nullptr;
                                return false;
                            }
                            if (dibBytes != 0)
                                std::memcpy(to, bytes + kFileHeaderBytes, dibBytes);
                            GlobalUnlock(block);
                            return true;
                        });
    return block;
}

HBITMAP BitmapOf(const qtbackend::Picture& picture) {
    if (picture.stride != picture.width)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, static_cast<SHORT>(picture.width),
                                            static_cast<SHORT>(picture.height));
    const BITMAPINFO info = user::clip::PictureInfo(picture.width, picture.height);
    const user::clip::TrustedPicture trusted(picture.pixels, picture.width, picture.height, info);
    if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(picture.height), picture.pixels,
                            &info, DIB_RGB_COLORS) == 0) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// The first picture type that gives a picture; an owner that sends nothing
// of one is not asked for the others. Decoding a large picture takes
// seconds: it is done aside while the windows paint.
HBITMAP ReadForeignBitmap(const std::vector<std::string>& types) {
    const std::uint64_t limit = kernel::MemoryLimit();
    HBITMAP bitmap = nullptr;
    for (const std::string& type : qtbackend::PictureTypes(types)) {
        const user::desktop::Result result =
            user::desktop::Read(type, limit, [&](const std::uint8_t* bytes, std::size_t count) {
                qtbackend::DecodedPicture picture;
                bool decoded = false;
                user::desktop::RunAside([&] { decoded = picture.Decode(bytes, count, limit); });
                if (decoded)
                    bitmap = BitmapOf(picture.View());
                return bitmap != nullptr;
            });
        if (bitmap || result == user::desktop::Result::Stalled)
            break;
    }
    return bitmap;
}

// True when `data` is already the clipboard's.
bool HeldByClipboard(const Clipboard& c, HANDLE data) {
    for (const Content* content : {c.pending.get(), c.published.get()}) {
        if (content && (content->dib == data || content->bitmap == data))
            return true;
    }
    return data == c.foreignDib || data == c.foreignBitmap;
}

// Publishes `content` to the desktop clipboard.
void PublishContent(Clipboard& c, std::shared_ptr<Content> content) {
    std::shared_ptr<user::desktop::Offer> offer;
    try {
        offer = user::clip::MakeOffer(*content);
    } catch (const std::bad_alloc&) {
        return;
    }
    c.published = std::move(content);
    user::desktop::Publish(std::move(offer));
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = Ready();
    if (owner && !IsWindow(owner))
        return FALSE;
    // A window destroyed while holding the clipboard open releases it.
    if (c.open && c.holder && !IsWindow(c.holder))
        CloseClipboard();
    if (c.open)
        return FALSE;
    c.open = true;
    c.holder = owner;
    c.changedWhileOpen = false;
    ++c.generation;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = Ready();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.holder = nullptr;
    ++c.generation;
    if (c.pending) {
        std::shared_ptr<Content> content = std::move(c.pending);
        c.pending.reset();
        if (!content->Empty())
            PublishContent(c, std::move(content));
    }
    if (c.changedWhileOpen) {
        c.changedWhileOpen = false;
        Settle(c);
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = Ready();
    if (!c.open)
        return FALSE;
    try {
        c.pending = std::make_shared<Content>();
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    c.published.reset();
    DropForeign(c);
    user::desktop::Publish(nullptr);
    // The change just made is this program's own.
    c.changedWhileOpen = false;
    return TRUE;
}

// Never waits: what another program offers is what the platform learned
// when the clipboard changed.
BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = Ready();
    if (format != CF_DIB && format != CF_BITMAP)
        return FALSE;
    if (const Content* own = OwnContent(c))
        return (format == CF_DIB ? own->dib != nullptr : own->bitmap != nullptr) ? TRUE : FALSE;
    const std::vector<std::string> types = user::desktop::Types();
    const bool offered =
        format == CF_DIB ? OffersBmp(types) : !qtbackend::PictureTypes(types).empty();
    return offered ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Ready();
    if (!c.open || (format != CF_DIB && format != CF_BITMAP))
        return nullptr;
    if (const Content* own = OwnContent(c)) {
        return format == CF_DIB ? static_cast<HANDLE>(own->dib) : static_cast<HANDLE>(own->bitmap);
    }
    HANDLE held =
        format == CF_DIB ? static_cast<HANDLE>(c.foreignDib) : static_cast<HANDLE>(c.foreignBitmap);
    if (held)
        return held;
    const std::vector<std::string> types = user::desktop::Types();
    // The wait for another program paints windows; whatever their painting
    // does to the clipboard meanwhile wins over what arrives.
    const unsigned generation = c.generation;
    if (format == CF_DIB) {
        HGLOBAL block = ReadForeignDib(types);
        if (block && (c.generation != generation || !c.open)) {
            GlobalFree(block);
            block = nullptr;
        }
        c.foreignDib = block;
        return block;
    }
    HBITMAP bitmap = ReadForeignBitmap(types);
    if (bitmap && (c.generation != generation || !c.open)) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    c.foreignBitmap = bitmap;
    return bitmap;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clipboard& c = Ready();
    // Only the opening that emptied the clipboard owns it and may add to it.
    if (!c.open || !c.pending || !data)
        return nullptr;
    Content& content = *c.pending;
    if (data == (format == CF_DIB ? static_cast<HANDLE>(content.dib)
                                  : static_cast<HANDLE>(content.bitmap))) {
        return data;
    }
    if (HeldByClipboard(c, data))
        return nullptr;
    if (format == CF_DIB) {
        HGLOBAL block = static_cast<HGLOBAL>(data);
        if (!GlobalLock(block))
            return nullptr;
        GlobalUnlock(block);
        if (content.dib)
            GlobalFree(content.dib);
        content.dib = block;
        return data;
    }
    if (format == CF_BITMAP) {
        HBITMAP bitmap = static_cast<HBITMAP>(data);
        BITMAP bm{};
        if (!GetObject(bitmap, static_cast<SHORT>(sizeof bm), &bm))
            return nullptr;
        if (content.bitmap)
            DeleteObject(content.bitmap);
        content.bitmap = bitmap;
        return data;
    }
    return nullptr;
}

namespace user {

namespace {

// Text types in the order they are asked for: "text/plain" is taken as
// UTF-8, as Qt takes it; STRING is ISO Latin-1.
constexpr const char* kTextTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                      "STRING"};
constexpr const char* kLatin1Type = "STRING";

// The bytes before the first line break or NUL, as UTF-8; may throw
// std::bad_alloc.
std::string FirstLine(const std::uint8_t* bytes, std::size_t count, bool latin1) {
    std::string line;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        if (b == '\r' || b == '\n' || b == 0)
            break;
        if (latin1 && b >= 0x80) {
            line += static_cast<char>(0xC0u | (b >> 6));
            line += static_cast<char>(0x80u | (b & 0x3Fu));
        } else {
            line += static_cast<char>(b);
        }
    }
    return line;
}

}  // namespace

void StartClipboard() {
    Ready();
}

void ResetClipboard() {
    Clipboard& c = Ready();
    c.open = false;
    c.holder = nullptr;
    c.pending.reset();
    c.published.reset();
    c.changedWhileOpen = false;
    DropForeign(c);
    desktop::Publish(nullptr);
}

std::string ClipboardTextLine() {
    // What the program offers is pictures alone.
    if (OwnContent(Ready()))
        return {};
    // An owner that has not said yet what it offers is asked for each type;
    // one that sends nothing of one is not asked for the others.
    const std::vector<std::string> offered = desktop::Types();
    std::string line;
    for (const char* type : kTextTypes) {
        if (!offered.empty() && std::find(offered.begin(), offered.end(), type) == offered.end())
            continue;
        const desktop::Result result = desktop::Read(
            type, kernel::MemoryLimit(), [&](const std::uint8_t* bytes, std::size_t count) {
                try {
                    line = FirstLine(bytes, count, std::strcmp(type, kLatin1Type) == 0);
                } catch (const std::bad_alloc&) {
                    line.clear();
                    return false;
                }
                return true;
            });
        if (result != desktop::Result::Refused)
            break;
    }
    return line;
}

bool ClipboardOffersText() {
    if (OwnContent(Ready()))
        return false;
    const std::vector<std::string> offered = desktop::Types();
    return std::any_of(std::begin(kTextTypes), std::end(kTextTypes), [&](const char* type) {
        return std::find(offered.begin(), offered.end(), type) != offered.end();
    });
}

}  // namespace user
