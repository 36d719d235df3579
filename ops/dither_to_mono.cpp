#include "ops/dither_to_mono.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "framework/wrap16.h"
#include "image/dib.h"
#include "ops/mono_dib.h"

namespace {

constexpr SHORT kPercentText = 140;

WORD ditherCancelled = 0;

// Hands every waiting message to the progress dialog or its window: paints
// reach the view, the dialog's keys and clicks reach Cancel. Accelerators are
// not translated here.
void PumpOnce(HWND dialog) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Once the dialog is gone, messages are no longer offered to it.
        if (ditherCancelled || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

}  // namespace

void DitherRow(HDC colourDC, HDC monoDC, LONG row, LONG width) {
    for (LONG x = 0; x < width; ++x) {
        const SHORT sx = Low16(x);
        const SHORT sy = Low16(row);
        const COLORREF colour = GetPixel(colourDC, sx, sy);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT pixel;
        SetRect(&pixel, sx, sy, Add16(sx, 1), Add16(sy, 1));
        FillRect(monoDC, &pixel, brush);
        DeleteObject(brush);
    }
}

BOOL DITHERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message != WM_CLOSE && !(message == WM_COMMAND && wParam == IDCANCEL)) {
        return FALSE;
    }
    HWND owner = GetParent(dialog);
    EnableWindow(owner, TRUE);
    SetFocus(owner);
    ditherCancelled = 1;
    DestroyWindow(dialog);
    return TRUE;
}

void DitherToMono(DibWindow* window) {
    DibWindow& w = *window;
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        ReportOutOfMemory(w);
        return;
    }
    const DWORD blockSize = GlobalSize(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    if (RefuseTooLarge(w, header)) {
        GlobalUnlock(w.hDib);
        return;
    }
    // An image without colour table is accepted: its rows follow the header.
    const BYTE* rows = DibRowsIn(block, blockSize, header);
    const SHORT width = Low16(header.biWidth);
    const SHORT height = Low16(header.biHeight);

    HDC screen = GetDC(nullptr);
    HDC colourDC = CreateCompatibleDC(screen);
    HDC monoDC = CreateCompatibleDC(screen);
    HBITMAP colour = CreateBitmap(width, height, static_cast<UINT>(GetDeviceCaps(colourDC, PLANES)),
                                  static_cast<UINT>(GetDeviceCaps(colourDC, BITSPIXEL)), nullptr);
    if (colour == nullptr) {
        GlobalUnlock(w.hDib);
        ReleaseDC(nullptr, screen);
        DeleteDC(colourDC);
        DeleteDC(monoDC);
        ReportOutOfMemory(w);
        return;
    }
    // The image in the display's format: the dither works on the colours
    // the display holds.
    SetDIBits(screen, colour, 0, static_cast<WORD>(height), rows,
              reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    const MonoLayout layout = MonoLayoutOf(header.biWidth, header.biHeight);
    // Unlocked and unchanged for the whole run: the view repaints from it.
    GlobalUnlock(w.hDib);
    block = nullptr;
    rows = nullptr;

    HBITMAP mono = CreateBitmap(width, height, 1, 1, nullptr);
    if (mono == nullptr) {
        DeleteObject(colour);
        DeleteDC(colourDC);
        DeleteDC(monoDC);
        ReportOutOfMemory(w);
        return;
    }
    HGDIOBJ keptColour = SelectObject(colourDC, colour);
    HGDIOBJ keptMono = SelectObject(monoDC, mono);

    ditherCancelled = 0;
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&DITHERDLGPROC), theApp->hInstance);
    HWND dialog =
        CreateDialog(theApp->hInstance, "DitheringDlg", w.hwnd, reinterpret_cast<DLGPROC>(proc));
    SetFocus(dialog);
    EnableWindow(w.hwnd, FALSE);
    for (LONG row = 0; row < header.biHeight && !ditherCancelled; ++row) {
        // Shown before the row is worked: the last row shows 100.
        const DWORD percent =
            (static_cast<DWORD>(row + 1) * 100u) / static_cast<DWORD>(header.biHeight);
        SetDlgItemInt(dialog, kPercentText, static_cast<UINT>(percent), FALSE);
        PumpOnce(dialog);
        // A cancel that arrived in the pump still lets this row finish.
        DitherRow(colourDC, monoDC, row, header.biWidth);
    }

    EnableWindow(w.hwnd, TRUE);
    if (!ditherCancelled) {
        DestroyWindow(dialog);
    }
    FreeProcInstance(proc);
    SelectObject(colourDC, keptColour);
    DeleteObject(colour);
    DeleteDC(colourDC);
    // GetDIBits reads a bitmap that no context holds.
    SelectObject(monoDC, keptMono);
    if (ditherCancelled) {
        DeleteDC(monoDC);
        DeleteObject(mono);
        return;
    }

    HGLOBAL changed = w.hDib;
    const bool stored = StoreMonoImage(&changed, monoDC, mono, layout);
    DeleteDC(monoDC);
    DeleteObject(mono);
    if (!stored) {
        ReportOutOfMemory(w);
        return;
    }
    w.ReplaceImage(changed);
    w.saved = 0;
}
