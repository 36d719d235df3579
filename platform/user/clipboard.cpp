// The clipboard calls. So far only the question whether the desktop
// clipboard holds an image is answered; opening, reading and writing fail
// cleanly until the exchange of data is built.

#include "platform/qt/qt_clipboard.h"
#include "platform/win16.h"

BOOL OpenClipboard(HWND) {
    return FALSE;
}

BOOL CloseClipboard() {
    return FALSE;
}

BOOL EmptyClipboard() {
    return FALSE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_DIB && format != CF_BITMAP)
        return FALSE;
    return qtbackend::ClipboardHasImage() ? TRUE : FALSE;
}

HANDLE GetClipboardData(UINT) {
    return nullptr;
}

HANDLE SetClipboardData(UINT, HANDLE) {
    return nullptr;
}
