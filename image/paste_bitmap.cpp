#include "image/paste_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib.h"

#include <cstring>

namespace {

constexpr DWORD kHeaderBytes = 40;

void Warn(const DibWindow& w, LPCSTR text) {
    MessageBox(w.hwnd, text, theApp->name, MB_ICONEXCLAMATION);
}

// Copies the clipboard's packed DIB into a new block. False when the
// clipboard gives no handle: it is closed then and the paste is over.
bool PasteDib(DibWindow& w) {
    HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (data == nullptr) {
        CloseClipboard();
        Warn(w, "Clipoard contains no bitmap");
        return false;
    }
    const DWORD size = GlobalSize(data);
    w.hDib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (w.hDib == nullptr) {
        Warn(w, "Cannot paste this bitmap");
        return true;
    }
    const void* from = GlobalLock(data);
    void* to = GlobalLock(w.hDib);
    if (from != nullptr && to != nullptr) {
        std::memcpy(to, from, size);
    }
    if (to != nullptr) {
        GlobalUnlock(w.hDib);
    }
    if (from != nullptr) {
        GlobalUnlock(data);
    }
    w.hasImage = 1;
    w.saved = 0;
    return true;
}

// Builds a new packed DIB from the clipboard's device bitmap. False when the
// clipboard gives no handle: it is closed then and the paste is over.
bool PasteDeviceBitmap(DibWindow& w) {
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (bitmap == nullptr) {
        CloseClipboard();
        Warn(w, "Clipoard contains no bitmap");
        return false;
    }
    BITMAP bm{};
    GetObject(bitmap, 14, &bm);

    // The bit count and the table size are 16-bit values: 16 to 23 bits
    // shift the one bit out, leaving no table.
    const WORD bitCount = static_cast<WORD>((bm.bmPlanes * bm.bmBitsPixel) & 0xFFFFu);
    const WORD colors = bitCount < 24 ? static_cast<WORD>((1u << bitCount) & 0xFFFFu) : 0;
    const DWORD rowBytes = DibRowBytes(bm.bmWidth, bitCount);
    const WORD headAndTable = static_cast<WORD>((4u * colors + kHeaderBytes) & 0xFFFFu);
    const DWORD size = rowBytes * static_cast<DWORD>(static_cast<LONG>(bm.bmHeight)) + headAndTable;

    w.hDib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (w.hDib == nullptr) {
        Warn(w, "Cannot paste this bitmap");
        return true;
    }
    auto* block = static_cast<BYTE*>(GlobalLock(w.hDib));
    HDC dc = GetDC(w.hwnd);
    // A size that wrapped may leave less than the header and table: only
    // what lies inside the block is written.
    if (block != nullptr && size >= kHeaderBytes) {
        BITMAPINFOHEADER header{};
        header.biSize = kHeaderBytes;
        header.biWidth = bm.bmWidth;
        header.biHeight = bm.bmHeight;
        header.biPlanes = 1;
        header.biBitCount = bitCount;
        std::memcpy(block, &header, sizeof header);
        const DWORD room = (size - kHeaderBytes) / 4u;
        const UINT entries = colors < room ? colors : static_cast<UINT>(room);
        GetSystemPaletteEntries(dc, 0, entries,
                                reinterpret_cast<PALETTEENTRY*>(block + kHeaderBytes));
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), block + kHeaderBytes + 4u * colors,
                  reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    }
    if (block != nullptr) {
        GlobalUnlock(w.hDib);
    }
    ReleaseDC(w.hwnd, dc);
    w.hasImage = 1;
    w.saved = 0;
    return true;
}

}  // namespace

void PasteBitmap(DibWindow* window) {
    DibWindow& w = *window;
    if (!OpenClipboard(w.hwnd)) {
        return;
    }
    if (!IsClipboardFormatAvailable(CF_DIB) && !IsClipboardFormatAvailable(CF_BITMAP)) {
        CloseClipboard();
        return;
    }
    // Cancel, or Yes with a save that did not succeed, keeps the image.
    if (!w.QuerySave(false)) {
        CloseClipboard();
        return;
    }
    if (w.hasImage) {
        w.hasImage = 0;
        GlobalFree(w.hDib);
        w.hDib = nullptr;
        SetWindowText(w.hwnd, theApp->name);
        w.NotifyView();
    }
    const bool goOn = IsClipboardFormatAvailable(CF_DIB) ? PasteDib(w) : PasteDeviceBitmap(w);
    if (!goOn) {
        return;
    }
    CloseClipboard();
    w.NotifyView();
}
