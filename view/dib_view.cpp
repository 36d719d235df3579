#include "view/dib_view.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "framework/application.h"
#include "framework/wrap16.h"
#include "image/dib.h"
#include "view/view_geometry.h"
#include "view/view_mapping.h"

#include <cstdio>
#include <cstring>

namespace {

// Positions needed to bring an excess of display over client into sight:
// the excess rounded up to whole steps, in 16-bit signed arithmetic.
WORD CountFor(SHORT disp, SHORT client) {
    if (disp <= client) {
        return 0;
    }
    SHORT excess = Add16(Sub16(disp, client), 15);
    return static_cast<WORD>(static_cast<SHORT>(excess / static_cast<SHORT>(kViewScrollStep)));
}

// Showing or hiding a scroll bar resizes the client area and sends WM_SIZE
// at once, from inside SetHRange or SetVRange. The computation in progress
// already uses the extents left when both bars show, so the nested one is
// skipped: it would see counts not yet stored and subtract a bar twice.
bool g_computingRanges = false;

}  // namespace

namespace {

// The View menu's words for each view mode.
const char* ModeName(WORD viewMode) {
    switch (viewMode) {
        case IDM_ZOOM200:
            return "Zoom 200%";
        case IDM_ZOOM400:
            return "Zoom 400%";
        case IDM_SHRINK50:
            return "Shrink 50%";
        case IDM_FIT:
            return "Fit in window";
        default:
            return "Normal size";
    }
}

}  // namespace

DibView::DibView(DibWindow* parent, const RECT& rect) : ScrollWindow(parent, rect, 0) {
    Rename();
    Describe();
}

void DibView::Invalidate(const RECT* rect) {
    ScrollWindow::Invalidate(rect);
    Describe();
}

void DibView::Describe() {
    DibWindow& doc = Document();
    char text[96] = "No image";
    const void* block = doc.hasImage ? GlobalLock(doc.hDib) : nullptr;
    if (block != nullptr) {
        const BITMAPINFOHEADER header = CopyDibHeader(block, GlobalSize(doc.hDib));
        GlobalUnlock(doc.hDib);
        // A top-down image is as many rows high.
        const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight)
                                                     : header.biHeight;
        std::snprintf(text, sizeof text, "%ld x %lld pixels, %u bit%s, %s",
                      static_cast<long>(header.biWidth), height,
                      static_cast<unsigned>(header.biBitCount), header.biBitCount == 1 ? "" : "s",
                      ModeName(doc.viewMode));
    }
    SetWindowDescription(hwnd, text);
}

DibWindow& DibView::Document() const {
    return *static_cast<DibWindow*>(parent);
}

void DibView::ComputeRanges() {
    DibWindow& doc = Document();
    if (g_computingRanges) {
        return;
    }
    if (!doc.hasImage || doc.viewMode == IDM_FIT) {
        SetHRange(0, 0);
        SetVRange(0, 0);
        return;
    }
    const void* block = GlobalLock(doc.hDib);
    BITMAPINFOHEADER header = CopyDibHeader(block, block != nullptr ? GlobalSize(doc.hDib) : 0);
    RECT client{};
    GetClientRect(hwnd, &client);
    SHORT cw = client.right;
    SHORT ch = client.bottom;
    // Always the extents left when both bars show.
    if (vCount < 2) {
        cw = Sub16(cw, GetSystemMetrics(SM_CXVSCROLL));
    }
    if (hCount < 2) {
        ch = Sub16(ch, GetSystemMetrics(SM_CYHSCROLL));
    }
    RECT disp = DisplaySize(*this, doc.viewMode, header);
    if (block != nullptr) {
        GlobalUnlock(doc.hDib);
    }
    g_computingRanges = true;
    SetHRange(CountFor(disp.right, cw), kViewScrollStep);
    SetVRange(CountFor(disp.bottom, ch), kViewScrollStep);
    g_computingRanges = false;
    Invalidate(nullptr);
}

void DibView::Rename() {
    // The view's window text names it to a screen reader: the file shown, or
    // "Image" when the title shows the program's name alone (no picture yet,
    // or a pasted one).
    DibWindow& doc = Document();
    char title[sizeof doc.fileName] = {};
    GetWindowText(doc.hwnd, title, static_cast<SHORT>(sizeof title));
    const char* name = "Image";
    if (doc.hasImage && doc.fileName[0] != '\0' && std::strcmp(title, theApp->name) != 0) {
        name = doc.fileName;
        for (const char* p = doc.fileName; *p != '\0'; ++p) {
            if (*p == '/' && p[1] != '\0') {
                name = p + 1;
            }
        }
    }
    char current[sizeof doc.fileName] = {};
    GetWindowText(hwnd, current, static_cast<SHORT>(sizeof current));
    if (std::strcmp(current, name) != 0) {
        SetWindowText(hwnd, name);
    }
}

void DibView::Paint() {
    DibWindow& doc = Document();
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    SetStretchBltMode(dc, COLORONCOLOR);
    const auto* block = static_cast<const BYTE*>(GlobalLock(doc.hDib));
    DWORD blockSize = block != nullptr ? GlobalSize(doc.hDib) : 0;
    BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);

    RECT dst = ps.rcPaint;
    RECT src = MapPaintRect(*this, doc.viewMode, header, &dst);
    if (block != nullptr && !IsRectEmpty(&dst)) {
        StretchDIBits(dc, dst.left, dst.top, Sub16(dst.right, dst.left), Sub16(dst.bottom, dst.top),
                      src.left, src.top, Sub16(src.right, src.left), Sub16(src.bottom, src.top),
                      DibRowsIn(block, blockSize, header),
                      reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
    }

    RECT disp = DisplaySize(*this, doc.viewMode, header);
    SHORT hOff = Shl16(GetHPos(), 4);
    SHORT vOff = Shl16(GetVPos(), 4);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, Sub16(Sub16(0, hOff), 1), Sub16(Sub16(0, vOff), 1),
              Sub16(Sub16(disp.right, hOff), -1), Sub16(Sub16(disp.bottom, vOff), -1));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);

    if (block != nullptr) {
        GlobalUnlock(doc.hDib);
    }
    EndPaint(hwnd, &ps);
}

LRESULT DibView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_USER:
            ComputeRanges();
            return ScrollWindow::WindowProc(message, wParam, lParam);
        case WM_SIZE:
            ComputeRanges();
            return ScrollWindow::WindowProc(message, wParam, lParam);
        case WM_PAINT:
            if (Document().hasImage) {
                Paint();
                return 0;
            }
            return ScrollWindow::WindowProc(message, wParam, lParam);
        default:
            return ScrollWindow::WindowProc(message, wParam, lParam);
    }
}
