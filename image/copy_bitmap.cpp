/*
 * Converts the locked image block to a device bitmap and hands it to the clipboard, which is held
 * open from before the conversion to the last step.
 */
#include "image/copy_bitmap.h"

#include "app/dib_window.h"
#include "image/dib.h"

void CopyBitmap(DibWindow* window) {
    DibWindow& w = *window;
    if (!w.hasImage) {
        return;
    }
    if (!OpenClipboard(w.hwnd)) {
        return;
    }
    HBITMAP bitmap = nullptr;
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    // A failed lock leaves the bitmap null and so ends in the same warning as a failed conversion.
    if (block != nullptr) {
        const BITMAPINFOHEADER header = CopyDibHeader(block, GlobalSize(w.hDib));
        const auto* stored = reinterpret_cast<const BITMAPINFOHEADER*>(block);
        HDC dc = GetDC(w.hwnd);
        bitmap = CreateDIBitmap(dc, stored, CBM_INIT, block + DibBits(header),
                                reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS);
        ReleaseDC(w.hwnd, dc);
        GlobalUnlock(w.hDib);
    }
    // Emptied also when no bitmap was made: a failed Copy leaves nothing.
    EmptyClipboard();
    if (bitmap != nullptr) {
        // After a successful call the system owns the bitmap, so it is deleted here only on
        // failure.
        if (SetClipboardData(CF_BITMAP, bitmap) == nullptr) {
            DeleteObject(bitmap);
        }
    } else {
        w.Warn("Cannot copy this bitmap");
    }
    CloseClipboard();
}
