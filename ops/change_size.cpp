#include "ops/change_size.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "framework/wrap16.h"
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
    *origin = mirror != 0 ? Sub16(size, 1) : SHORT{0};
    *extent = mirror != 0 ? Neg16(size) : size;
}

// The image that a size change makes: the 40-byte header of `width` x
// `height` pixels at `bitCount` bits, the colour count (none from 24 bits
// up), the bytes of header and table (16-bit), and of the rows (32-bit).
struct SizeLayout {
    BITMAPINFOHEADER header;
    WORD colors;
    WORD headBytes;
    DWORD pixelBytes;
};

SizeLayout SizeLayoutOf(SHORT width, SHORT height, WORD bitCount) {
    SizeLayout layout{};
    // From 24 bits up no table.
    layout.colors = static_cast<SHORT>(bitCount) < 24 ? LowU16(1u << bitCount) : 0;
    layout.header.biSize = 40;
    layout.header.biWidth = width;
    layout.header.biHeight = height;
    layout.header.biPlanes = 1;
    layout.header.biBitCount = bitCount;
    layout.headBytes = LowU16(layout.colors * 4u + 40u);
    layout.pixelBytes =
        DibRowBytes(layout.header.biWidth, bitCount) * static_cast<DWORD>(layout.header.biHeight);
    return layout;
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

bool StretchDib(HGLOBAL* dib, SHORT width, SHORT height, WORD mirrorHoriz, WORD mirrorVert,
                SHORT mode) {
    HDC dc = CreateCompatibleDC(nullptr);
    const SHORT planes = GetDeviceCaps(dc, PLANES);
    const SHORT bits = GetDeviceCaps(dc, BITSPIXEL);
    HBITMAP bitmap = dc != nullptr ? CreateBitmap(width, height, static_cast<UINT>(planes),
                                                  static_cast<UINT>(bits), nullptr)
                                   : nullptr;
    if (bitmap == nullptr) {
        if (dc != nullptr) {
            DeleteDC(dc);
        }
        return false;
    }

    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HGDIOBJ previous = SelectObject(dc, bitmap);
    auto* block = static_cast<BYTE*>(GlobalLock(*dib));
    if (block != nullptr) {
        const DWORD oldSize = GlobalSize(*dib);
        const BITMAPINFOHEADER old = CopyDibHeader(block, oldSize);
        SetStretchBltMode(dc, mode);
        SHORT x, y, extentX, extentY;
        DestinationAxis(width, mirrorHoriz, &x, &extentX);
        DestinationAxis(height, mirrorVert, &y, &extentY);
        StretchDIBits(dc, x, y, extentX, extentY, 0, 0, Low16(old.biWidth), Low16(old.biHeight),
                      DibRowsIn(block, oldSize, old), reinterpret_cast<const BITMAPINFO*>(block),
                      DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(*dib);
    }

    // The display's format as a 16-bit product.
    const SizeLayout layout =
        SizeLayoutOf(width, height, MulU16(static_cast<WORD>(bits), static_cast<WORD>(planes)));
    // A new block: the old image stays whole for the undo history.
    HGLOBAL image =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, layout.pixelBytes + layout.headBytes);
    block = image != nullptr ? static_cast<BYTE*>(GlobalLock(image)) : nullptr;
    if (block == nullptr) {
        if (image != nullptr) {
            GlobalFree(image);
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return false;
    }
    std::memcpy(block, &layout.header, sizeof layout.header);
    if (layout.colors > 0) {
        GetSystemPaletteEntries(dc, 0, layout.colors, reinterpret_cast<PALETTEENTRY*>(block + 40));
    }
    SelectObject(dc, previous);
    BYTE* rows = block + layout.headBytes;
    const SHORT written = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), rows,
                                    reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    // Whatever the conversion did not write would show stale bytes: the
    // picture is black instead.
    if (written != height) {
        std::memset(rows, 0, layout.pixelBytes);
    }
    GlobalUnlock(image);
    DeleteObject(bitmap);
    DeleteDC(dc);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    *dib = image;
    return true;
}

void ChangeSize(DibWindow* window) {
    DibWindow& w = *window;
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        return;
    }
    const BITMAPINFOHEADER old = CopyDibHeader(block, GlobalSize(w.hDib));
    GlobalUnlock(w.hDib);
    sizeWidth = Low16(old.biWidth);
    sizeHeight = Low16(old.biHeight);
    mirrorHoriz = 0;
    mirrorVert = 0;

    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&SIZEDLGPROC), theApp->hInstance);
    const SHORT result =
        DialogBox(theApp->hInstance, "SizeDlg", w.hwnd, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    if (result == 0 || result == -1) {
        return;
    }
    HGLOBAL changed = w.hDib;
    if (!StretchDib(&changed, sizeWidth, sizeHeight, mirrorHoriz, mirrorVert, stretchMode)) {
        w.Warn("Out of memory");
        return;
    }
    w.ReplaceImage(changed);
    w.saved = 0;
    w.NotifyView();
}
