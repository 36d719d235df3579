#include "image/paste_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib_from_bitmap.h"
#include "image/duplicate_block.h"

namespace {

// Copies the clipboard's packed DIB into a new block. False when the
// clipboard gives no handle: it is closed then and the paste is over.
bool PasteDib(DibWindow& w) {
    HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (data == nullptr) {
        CloseClipboard();
        w.Warn("Clipoard contains no bitmap");
        return false;
    }
    w.hDib = DuplicateBlock(data);
    if (w.hDib == nullptr) {
        w.Warn("Cannot paste this bitmap");
        return true;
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
        w.Warn("Clipoard contains no bitmap");
        return false;
    }
    w.hDib = DibFromBitmap(w.hwnd, bitmap);
    if (w.hDib == nullptr) {
        w.Warn("Cannot paste this bitmap");
        return true;
    }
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
        w.SetTitle(theApp->name);
        w.NotifyView();
    }
    const bool goOn = IsClipboardFormatAvailable(CF_DIB) ? PasteDib(w) : PasteDeviceBitmap(w);
    if (!goOn) {
        return;
    }
    CloseClipboard();
    w.NotifyView();
}
