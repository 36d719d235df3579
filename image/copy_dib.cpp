/*
 * Gives the clipboard a duplicate, so the document keeps its own block; the duplicate is made
 * before the clipboard is emptied, so a lack of memory leaves the old content there.
 */
#include "image/copy_dib.h"

#include "app/dib_window.h"
#include "image/duplicate_block.h"

void CopyDib(DibWindow* window) {
    DibWindow& w = *window;
    if (!w.hasImage) {
        return;
    }
    if (!OpenClipboard(w.hwnd)) {
        return;
    }
    HGLOBAL copy = DuplicateBlock(w.hDib);
    if (copy == nullptr) {
        w.Warn("Cannot copy this bitmap");
        CloseClipboard();
        return;
    }
    EmptyClipboard();
    // From here on the copy is the clipboard's.
    if (SetClipboardData(CF_DIB, copy) == nullptr) {
        GlobalFree(copy);
    }
    CloseClipboard();
}
