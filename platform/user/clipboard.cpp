// The clipboard calls over the desktop clipboard. CF_DIB carries a movable
// memory block holding a packed DIB, CF_BITMAP a device bitmap. What the
// program hands over is the clipboard's from then on and is freed by it once
// replaced; what the program reads stays the clipboard's. The program's
// content is offered to other programs as BMP and PNG for as long as it runs
// or until the clipboard is replaced; another program's content is read as
// untrusted bytes and turned into handles kept until the clipboard changes.
#include "platform/user/clipboard.h"

#include "platform/kernel/memory_blocks.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/win16.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr LONG kLargestSide = 32767;

// The fields of the header at the start of a packed DIB; those beyond the
// block read as 0.
BITMAPINFOHEADER HeaderOf(const BYTE* dib, DWORD size) {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, size < sizeof header ? size : sizeof header);
    return header;
}

// The colour-table length and the offset of the rows, by the rules the
// program uses for its image: a 16-bit table size, the rows within the
// first 64 KB.
WORD TableEntries(const BITMAPINFOHEADER& h) {
    if (h.biSize > 32 && h.biClrUsed != 0)
        return static_cast<WORD>(h.biClrUsed & 0xFFFFu);
    return h.biBitCount < 24 ? static_cast<WORD>((1u << h.biBitCount) & 0xFFFFu) : 0;
}

DWORD MaskBytes(const BITMAPINFOHEADER& h) {
    return h.biSize == kInfoHeaderBytes && h.biCompression == BI_BITFIELDS ? 12u : 0u;
}

WORD RowsOffset(const BITMAPINFOHEADER& h) {
    const DWORD table = (4u * TableEntries(h)) & 0xFFFFu;
    return static_cast<WORD>(((h.biSize & 0xFFFFu) + table + MaskBytes(h)) & 0xFFFFu);
}

// The file header written before the block, as a BMP file's: its size and
// the offset of the rows over all 32 bits of biSize.
void FileHeaderOf(const BYTE* dib, DWORD size, BYTE* out) {
    const BITMAPINFOHEADER h = HeaderOf(dib, size);
    const DWORD fileSize = size + static_cast<DWORD>(kFileHeaderBytes);
    const DWORD offBits = static_cast<DWORD>(kFileHeaderBytes) + h.biSize +
                          ((4u * TableEntries(h)) & 0xFFFFu) + MaskBytes(h);
    std::memset(out, 0, kFileHeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = static_cast<BYTE>((fileSize >> (8 * i)) & 0xFFu);
        out[10 + i] = static_cast<BYTE>((offBits >> (8 * i)) & 0xFFu);
    }
}

// The picture's size as the display services read a packed DIB.
bool DibPictureSize(const BYTE* dib, DWORD size, int* width, int* height) {
    const BITMAPINFOHEADER h = HeaderOf(dib, size);
    LONG w = h.biWidth;
    LONG ht = h.biHeight;
    if (h.biSize == 12) {
        w = static_cast<LONG>(h.biWidth & 0xFFFF);
        ht = static_cast<LONG>((static_cast<DWORD>(h.biWidth) >> 16) & 0xFFFFu);
    }
    if (ht < 0 && ht != INT32_MIN)
        ht = -ht;
    if (w < 1 || ht < 1 || w > kLargestSide || ht > kLargestSide)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(ht);
    return true;
}

// A 32-bit top-down header for pictures of 0xFFRRGGBB pixels.
BITMAPINFO PictureInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = kInfoHeaderBytes;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// A picture's pixels and the header that describes them lie in no memory
// block: declared as the platform's own for the display services, which
// then read and write only within them.
struct TrustedPicture {
    TrustedPicture(const qtbackend::Picture& picture, const BITMAPINFO& info)
        : header(&info, sizeof info),
          pixels(picture.pixels, static_cast<std::size_t>(picture.width) *
                                     static_cast<std::size_t>(picture.height) * 4u) {}
    kernel::TrustedRange header;
    kernel::TrustedRange pixels;
};

// What the program handed over in one opening of the clipboard. It frees
// its handles when the last holder (the window system, the desktop
// clipboard) lets it go.
class Content final : public qtbackend::ClipboardContent {
  public:
    HGLOBAL dib = nullptr;
    HBITMAP bitmap = nullptr;

    Content() = default;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;
    ~Content() override {
        if (dib)
            GlobalFree(dib);
        if (bitmap)
            DeleteObject(bitmap);
    }

    bool Empty() const { return !dib && !bitmap; }

    bool HasDib() const override { return dib != nullptr; }

    bool ReadBmpFile(const std::function<void(const std::uint8_t*, const std::uint8_t*,
                                              std::size_t)>& use) const override {
        const DWORD size = GlobalSize(dib);
        const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
        if (!block)
            return false;
        BYTE fileHeader[kFileHeaderBytes];
        FileHeaderOf(block, size, fileHeader);
        use(fileHeader, block, size);
        GlobalUnlock(dib);
        return true;
    }

    bool PictureSize(int* width, int* height) const override {
        if (dib) {
            const DWORD size = GlobalSize(dib);
            const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
            if (!block)
                return false;
            const bool ok = DibPictureSize(block, size, width, height);
            GlobalUnlock(dib);
            return ok;
        }
        BITMAP bm{};
        if (!bitmap || !GetObject(bitmap, static_cast<SHORT>(sizeof bm), &bm) || bm.bmWidth < 1 ||
            bm.bmHeight < 1)
            return false;
        *width = bm.bmWidth;
        *height = bm.bmHeight;
        return true;
    }

    // The DIB goes through a 32-bit device bitmap, so that the picture is
    // exactly what the display services make of the block.
    bool DrawPicture(const qtbackend::Picture& out) const override {
        if (out.stride != out.width)
            return false;
        BITMAPINFO info = PictureInfo(out.width, out.height);
        const TrustedPicture trusted(out, info);
        const auto lines = static_cast<UINT>(out.height);
        bool drawn = false;
        if (dib) {
            HBITMAP wide = CreateBitmap(static_cast<SHORT>(out.width),
                                        static_cast<SHORT>(out.height), 1, 32, nullptr);
            const DWORD size = GlobalSize(dib);
            const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
            if (wide && block) {
                const WORD rows = RowsOffset(HeaderOf(block, size));
                drawn = rows < size &&
                        SetDIBits(nullptr, wide, 0, lines, block + rows,
                                  reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS) > 0 &&
                        GetDIBits(nullptr, wide, 0, lines, out.pixels, &info, DIB_RGB_COLORS) > 0;
            }
            if (block)
                GlobalUnlock(dib);
            if (wide)
                DeleteObject(wide);
        } else if (bitmap) {
            drawn = GetDIBits(nullptr, bitmap, 0, lines, out.pixels, &info, DIB_RGB_COLORS) > 0;
        }
        if (!drawn)
            return false;
        const std::size_t count =
            static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
        for (std::size_t i = 0; i < count; ++i)
            out.pixels[i] |= 0xFF000000u;
        return true;
    }
};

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
}

// Lets go of what the desktop clipboard no longer holds.
void Settle(Clipboard& c) {
    DropForeign(c);
    if (c.published && !qtbackend::ClipboardIsOurs())
        c.published.reset();
}

void OnDesktopChange() {
    Clipboard& c = State();
    if (c.open)
        c.changedWhileOpen = true;
    else
        Settle(c);
}

Clipboard& Ready() {
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qtbackend::SetClipboardChangeHandler(OnDesktopChange);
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
    if (c.published && qtbackend::ClipboardIsOurs())
        return c.published.get();
    return nullptr;
}

HGLOBAL ReadForeignDib() {
    HGLOBAL block = nullptr;
    qtbackend::ReadBmp([&](const std::uint8_t* bytes, std::size_t count) {
        if (count < kFileHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M')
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

HBITMAP ReadForeignBitmap() {
    HBITMAP bitmap = nullptr;
    qtbackend::ReadPicture(kernel::MemoryLimit(), [&](const qtbackend::Picture& picture) {
        if (picture.stride != picture.width)
            return false;
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, static_cast<SHORT>(picture.width),
                                        static_cast<SHORT>(picture.height));
        const BITMAPINFO info = PictureInfo(picture.width, picture.height);
        const TrustedPicture trusted(picture, info);
        if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(picture.height),
                                picture.pixels, &info, DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        ReleaseDC(nullptr, screen);
        return bitmap != nullptr;
    });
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
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = Ready();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.holder = nullptr;
    if (c.pending) {
        std::shared_ptr<Content> content = std::move(c.pending);
        c.pending.reset();
        if (!content->Empty()) {
            c.published = content;
            qtbackend::PublishClipboard(std::move(content));
        }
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
    qtbackend::PublishClipboard(nullptr);
    // The change just made is this program's own.
    c.changedWhileOpen = false;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = Ready();
    if (format != CF_DIB && format != CF_BITMAP)
        return FALSE;
    if (const Content* own = OwnContent(c))
        return (format == CF_DIB ? own->dib != nullptr : own->bitmap != nullptr) ? TRUE : FALSE;
    const bool offered = format == CF_DIB ? qtbackend::OffersBmp() : qtbackend::OffersPicture();
    return offered ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = Ready();
    if (!c.open || (format != CF_DIB && format != CF_BITMAP))
        return nullptr;
    if (const Content* own = OwnContent(c)) {
        return format == CF_DIB ? static_cast<HANDLE>(own->dib) : static_cast<HANDLE>(own->bitmap);
    }
    if (format == CF_DIB) {
        if (!c.foreignDib && qtbackend::OffersBmp())
            c.foreignDib = ReadForeignDib();
        return c.foreignDib;
    }
    if (!c.foreignBitmap && qtbackend::OffersPicture())
        c.foreignBitmap = ReadForeignBitmap();
    return c.foreignBitmap;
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

void ResetClipboard() {
    Clipboard& c = Ready();
    c.open = false;
    c.holder = nullptr;
    c.pending.reset();
    c.published.reset();
    c.changedWhileOpen = false;
    DropForeign(c);
    qtbackend::PublishClipboard(nullptr);
}

}  // namespace user
