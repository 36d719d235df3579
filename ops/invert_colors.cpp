/*
 * Turns a palette image into its negative by changing the colour table alone, so the pixel rows
 * are neither read nor written. InvertColors locks the block, settles whether there is a table to
 * change and passes the block on; InvertColorTable needs it to stay locked until it returns.
 */
#include "ops/invert_colors.h"

#include "app/dib_window.h"
#include "image/dib.h"
#include "view/dib_view.h"

void InvertColorTable(BYTE* block, DWORD blockSize) {
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    // Only the entries inside the block: a header may announce more.
    BYTE* table = block + (header.biSize & 0xFFFFu);
    const WORD count = DibColorsInBlock(header, blockSize);
    for (WORD i = 0; i < count; ++i) {
        BYTE* entry = table + 4u * i;
        // Blue, green and red; the reserved byte stays.
        for (int c = 0; c < 3; ++c) {
            // The complement is 255 minus the value: 10 becomes 245, and a second inversion brings
            // 10 back.
            entry[c] = static_cast<BYTE>(~entry[c]);
        }
    }
}

void InvertColors(DibWindow* window) {
    DibWindow& w = *window;
    auto* block = static_cast<BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        return;
    }
    const DWORD blockSize = GlobalSize(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    if (DibNumColors(header) == 0) {
        GlobalUnlock(w.hDib);
        w.Warn("This is a True Color Bitmap\nIt cannot be inverted");
        return;
    }
    if (!w.KeepColorTable()) {
        GlobalUnlock(w.hDib);
        return;
    }
    InvertColorTable(block, blockSize);
    w.saved = 0;
    GlobalUnlock(w.hDib);
    if (w.view != nullptr) {
        w.view->Invalidate(nullptr);
    }
}
