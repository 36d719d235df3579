#include "image/paste_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib_from_bitmap.h"
#include "image/duplicate_block.h"

namespace {

// Copies the clipboard's packed DIB into a new block, stored in *pasted.
// False when the clipboard gives no handle: it is closed then and the paste
// is over.
bool PasteDib(DibWindow& w, HGLOBAL* pasted) {
    HGLOBAL data = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (data == nullptr) {
        CloseClipboard();
        w.Warn("Clipoard contains no bitmap");
        return false;
    }
    *pasted = DuplicateBlock(data);
    if (*pasted == nullptr) {
        w.Warn("Cannot paste this bitmap");
    }
    return true;
}

// Builds a new packed DIB from the clipboard's device bitmap, stored in
// *pasted. False when the clipboard gives no handle: it is closed then and
// the paste is over.
bool PasteDeviceBitmap(DibWindow& w, HGLOBAL* pasted) {
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (bitmap == nullptr) {
        CloseClipboard();
        w.Warn("Clipoard contains no bitmap");
        return false;
    }
    *pasted = DibFromBitmap(w.hwnd, bitmap);
    if (*pasted == nullptr) {
        w.Warn("Cannot paste this bitmap");
    }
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
    // The image the paste discards is the undo step; with none the step is
    // taken only once something is pasted.
    const bool discards = w.hasImage != 0;
    if (discards) {
        w.KeepStep(w.hDib);
        w.hasImage = 0;
        w.hDib = nullptr;
        w.SetTitle(theApp->name);
        w.NotifyView();
    }
    HGLOBAL pasted = nullptr;
    const bool goOn =
        IsClipboardFormatAvailable(CF_DIB) ? PasteDib(w, &pasted) : PasteDeviceBitmap(w, &pasted);
    if (!goOn) {
        return;
    }
    if (pasted != nullptr) {
        if (!discards) {
            w.KeepStep(nullptr);
        }
        w.hDib = pasted;
        w.hasImage = 1;
        w.saved = 0;
    }
    CloseClipboard();
    w.NotifyView();
}
