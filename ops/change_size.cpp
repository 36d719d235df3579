#include "ops/change_size.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib.h"

#include <cstring>

namespace {

constexpr SHORT kWidthField = 100;
constexpr SHORT kHeightField = 101;
constexpr SHORT kHorizMirror = 102;
constexpr SHORT kVertMirror = 103;
constexpr SHORT kAndButton = 110;
constexpr SHORT kOrButton = 111;
constexpr SHORT kDeleteButton = 112;

// The dialog's parameters. The size and the mirror flags are set afresh for
// every use; the stretch mode is kept for the whole run.
SHORT sizeWidth = 0;
SHORT sizeHeight = 0;
WORD mirrorHoriz = 0;
WORD mirrorVert = 0;
SHORT stretchMode = COLORONCOLOR;
SHORT stretchButton = 0;

void Report(const DibWindow& w, LPCSTR text) {
    MessageBox(w.hwnd, text, theApp->name, MB_ICONEXCLAMATION);
}

// A size field read as unsigned text and tested as a signed 16-bit number;
// false, with the focus on the field, for anything below 1.
bool ReadSize(HWND dialog, SHORT id, SHORT* size) {
    *size = static_cast<SHORT>(GetDlgItemInt(dialog, id, nullptr, FALSE));
    if (*size < 1) {
        SetFocus(GetDlgItem(dialog, id));
        return false;
    }
    return true;
}

void EndWithOk(HWND dialog) {
    if (!ReadSize(dialog, kWidthField, &sizeWidth) ||
        !ReadSize(dialog, kHeightField, &sizeHeight)) {
        return;
    }
    mirrorHoriz = static_cast<WORD>(IsDlgButtonChecked(dialog, kHorizMirror));
    mirrorVert = static_cast<WORD>(IsDlgButtonChecked(dialog, kVertMirror));
    stretchMode = static_cast<SHORT>(stretchButton - kAndButton + BLACKONWHITE);
    EndDialog(dialog, 1);
}

// Origin and extent of one destination axis: a negative extent from the
// last column (row) mirrors the picture over the whole bitmap.
void DestinationAxis(SHORT size, WORD mirror, SHORT* origin, SHORT* extent) {
    *origin = mirror != 0 ? static_cast<SHORT>(size - 1) : SHORT{0};
    *extent = mirror != 0 ? static_cast<SHORT>(-size) : size;
}

}  // namespace

BOOL SIZEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            // The sizes are shown unsigned: a width of 40000 reads "40000".
            SetDlgItemInt(dialog, kWidthField, static_cast<UINT>(static_cast<WORD>(sizeWidth)),
                          FALSE);
            SetDlgItemInt(dialog, kHeightField, static_cast<UINT>(static_cast<WORD>(sizeHeight)),
                          FALSE);
            CheckDlgButton(dialog, kHorizMirror, mirrorHoriz != 0 ? 1 : 0);
            CheckDlgButton(dialog, kVertMirror, mirrorVert != 0 ? 1 : 0);
            stretchButton = static_cast<SHORT>(kAndButton + stretchMode - BLACKONWHITE);
            CheckRadioButton(dialog, kAndButton, kDeleteButton, stretchButton);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    EndWithOk(dialog);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                case kAndButton:
                case kOrButton:
                case kDeleteButton:
                    stretchButton = static_cast<SHORT>(wParam);
                    CheckRadioButton(dialog, kAndButton, kDeleteButton, stretchButton);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

void ChangeSize(DibWindow* window) {
    DibWindow& w = *window;
    auto* block = static_cast<BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        return;
    }
    const DWORD oldSize = GlobalSize(w.hDib);
    const BITMAPINFOHEADER old = ReadDibHeader(block, oldSize);
    sizeWidth = static_cast<SHORT>(LOWORD(static_cast<DWORD>(old.biWidth)));
    sizeHeight = static_cast<SHORT>(LOWORD(static_cast<DWORD>(old.biHeight)));
    mirrorHoriz = 0;
    mirrorVert = 0;

    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&SIZEDLGPROC), theApp->hInstance);
    const SHORT result =
        DialogBox(theApp->hInstance, "SizeDlg", w.hwnd, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    if (result == 0 || result == -1) {
        GlobalUnlock(w.hDib);
        return;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    const SHORT planes = GetDeviceCaps(dc, PLANES);
    const SHORT bits = GetDeviceCaps(dc, BITSPIXEL);
    HBITMAP bitmap = dc != nullptr ? CreateBitmap(sizeWidth, sizeHeight, static_cast<UINT>(planes),
                                                  static_cast<UINT>(bits), nullptr)
                                   : nullptr;
    if (bitmap == nullptr) {
        GlobalUnlock(w.hDib);
        Report(w, "Out of memory");
        if (dc != nullptr) {
            DeleteDC(dc);
        }
        return;
    }

    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // Rows that would begin past the block's end are handed as its end,
    // where the display services find nothing to draw.
    DWORD bitsOffset = DibBits(old);
    if (bitsOffset > oldSize) {
        bitsOffset = oldSize;
    }
    SetStretchBltMode(dc, stretchMode);
    SHORT x, y, width, height;
    DestinationAxis(sizeWidth, mirrorHoriz, &x, &width);
    DestinationAxis(sizeHeight, mirrorVert, &y, &height);
    StretchDIBits(dc, x, y, width, height, 0, 0,
                  static_cast<SHORT>(LOWORD(static_cast<DWORD>(old.biWidth))),
                  static_cast<SHORT>(LOWORD(static_cast<DWORD>(old.biHeight))), block + bitsOffset,
                  reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
    GlobalUnlock(w.hDib);

    // The display's format as a 16-bit product; from 24 bits up no table.
    const WORD bitCount = static_cast<WORD>(static_cast<WORD>(bits) * static_cast<WORD>(planes));
    const WORD colors =
        static_cast<SHORT>(bitCount) < 24 ? static_cast<WORD>((1u << bitCount) & 0xFFFFu) : 0;
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = sizeWidth;
    header.biHeight = sizeHeight;
    header.biPlanes = 1;
    header.biBitCount = bitCount;

    const DWORD rowBytes = DibRowBytes(header.biWidth, bitCount);
    const WORD headBytes = static_cast<WORD>((colors * 4u + 40u) & 0xFFFFu);
    const DWORD pixelBytes = rowBytes * static_cast<DWORD>(header.biHeight);
    HGLOBAL resized = GlobalReAlloc(w.hDib, pixelBytes + headBytes, GMEM_MOVEABLE);
    if (resized == nullptr) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        Report(w, "Out of memory");
        return;
    }

    w.hDib = resized;
    block = static_cast<BYTE*>(GlobalLock(w.hDib));
    if (block != nullptr) {
        std::memcpy(block, &header, sizeof header);
        if (colors > 0) {
            GetSystemPaletteEntries(dc, 0, colors, reinterpret_cast<PALETTEENTRY*>(block + 40));
        }
    }
    SelectObject(dc, previous);
    if (block != nullptr) {
        BYTE* rows = block + headBytes;
        const SHORT written = GetDIBits(dc, bitmap, 0, static_cast<UINT>(sizeHeight), rows,
                                        reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
        // Whatever the conversion did not write would show the old image's
        // bytes: the picture is black instead.
        if (written != sizeHeight) {
            std::memset(rows, 0, pixelBytes);
        }
        GlobalUnlock(w.hDib);
    }
    DeleteObject(bitmap);
    DeleteDC(dc);

    w.saved = 0;
    w.NotifyView();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}
