#include "image/copy_dib.h"

#include "app/dib_window.h"
#include "framework/application.h"

#include <cstring>

void CopyDib(DibWindow* window) {
    DibWindow& w = *window;
    if (!w.hasImage) {
        return;
    }
    if (!OpenClipboard(w.hwnd)) {
        return;
    }
    const DWORD size = GlobalSize(w.hDib);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (copy == nullptr) {
        MessageBox(w.hwnd, "Cannot copy this bitmap", theApp->name, MB_ICONEXCLAMATION);
        CloseClipboard();
        return;
    }
    const void* from = GlobalLock(w.hDib);
    void* to = GlobalLock(copy);
    if (from != nullptr && to != nullptr) {
        std::memcpy(to, from, size);
    }
    if (to != nullptr) {
        GlobalUnlock(copy);
    }
    if (from != nullptr) {
        GlobalUnlock(w.hDib);
    }
    EmptyClipboard();
    // From here on the copy is the clipboard's.
    if (SetClipboardData(CF_DIB, copy) == nullptr) {
        GlobalFree(copy);
    }
    CloseClipboard();
}
