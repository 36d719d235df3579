/*
 * Reduces a DIB to one bit per pixel, by a threshold on its colour table or by handing over to
 * DitherToMono. ConvertToMono runs the dialog, whose procedure leaves its answers in two
 * file-level variables that are read once the dialog has closed. On the threshold path the pixel
 * rows are never examined here: a black-and-white copy of the table is paired with the original
 * rows, and SetDIBits does the mapping into a one-bit bitmap. StoreMonoImage then puts the result
 * behind a new handle, and the window swaps images only after that has succeeded.
 */
#include "ops/convert_to_mono.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "framework/wrap16.h"
#include "image/dib.h"
#include "ops/dither_to_mono.h"
#include "ops/mono_dib.h"
#include "view/dib_view.h"

#include <cstring>

namespace {

constexpr SHORT kThresholdEdit = 131;
constexpr SHORT kDitheringBox = 130;

// Both settings are reset by ConvertToMono before each dialog, so no choice carries over to the
// next run.
SHORT monoThreshold = 128;
WORD monoDithering = 0;

// A copy of the header and the colour-table entries present in the image
// block, every entry made black (a sum of blue, green and red up to three
// times `threshold`) or white, in a block of its own so that the graphics
// calls read no further than it. Null when no memory.
HGLOBAL ThresholdTable(const BYTE* block, DWORD blockSize, SHORT threshold) {
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    const DWORD start = header.biSize & 0xFFFFu;
    const DWORD headerBytes = start < blockSize ? start : blockSize;
    const WORD count = DibColorsInBlock(header, blockSize);
    const DWORD size = headerBytes + 4u * count;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* out = copy != nullptr ? static_cast<BYTE*>(GlobalLock(copy)) : nullptr;
    if (out == nullptr) {
        if (copy != nullptr) {
            GlobalFree(copy);
        }
        return nullptr;
    }
    // The table starts biSize bytes into the block, so one copy takes header and entries together:
    // 40 + 4 x 16 = 104 bytes for a 40-byte header with 16 entries.
    std::memcpy(out, block, size);
    // At most 3 x 255: a sum equal to it is black.
    const DWORD limit = 3u * static_cast<DWORD>(threshold);
    // With threshold 128 the limit is 384: grey 128 sums to 384 and turns black, grey 129 sums to
    // 387 and turns white. Pure blue sums to only 255 and turns black.
    for (WORD i = 0; i < count; ++i) {
        BYTE* entry = out + start + 4u * i;
        const DWORD sum = DWORD{entry[0]} + entry[1] + entry[2];
        const BYTE v = sum > limit ? 255 : 0;
        entry[0] = v;
        entry[1] = v;
        entry[2] = v;
    }
    GlobalUnlock(copy);
    return copy;
}

void ThresholdToMono(DibWindow& w) {
    auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        ReportOutOfMemory(w);
        return;
    }
    const BITMAPINFOHEADER header = CopyDibHeader(block, GlobalSize(w.hDib));
    GlobalUnlock(w.hDib);
    // The threshold acts on table entries alone, so an image without a table has nothing for it to
    // work on.
    if (DibNumColors(header) == 0) {
        w.Warn("This is a True Color Bitmap\nUse the Dithering option to convert to mono");
        return;
    }
    if (RefuseTooLarge(w, header)) {
        return;
    }
    // ThresholdDib works on a copy of the handle, so the window keeps its old image until
    // ReplaceImage is given the new one.
    HGLOBAL changed = w.hDib;
    if (!ThresholdDib(&changed, monoThreshold)) {
        ReportOutOfMemory(w);
        return;
    }
    w.ReplaceImage(changed);
    w.saved = 0;
    if (w.view != nullptr) {
        w.view->Invalidate(nullptr);
    }
}

}  // namespace

bool ThresholdDib(HGLOBAL* dib, SHORT threshold) {
    auto* block = static_cast<const BYTE*>(GlobalLock(*dib));
    if (block == nullptr) {
        return false;
    }
    const DWORD blockSize = GlobalSize(*dib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    HGLOBAL reduced = ThresholdTable(block, blockSize, threshold);
    const SHORT width = Low16(header.biWidth);
    const SHORT height = Low16(header.biHeight);
    HBITMAP mono = reduced != nullptr ? CreateBitmap(width, height, 1, 1, nullptr) : nullptr;
    // Reached when either the table copy or the bitmap failed; only the copy may need freeing.
    if (mono == nullptr) {
        GlobalUnlock(*dib);
        if (reduced != nullptr) {
            GlobalFree(reduced);
        }
        return false;
    }
    HDC screen = GetDC(nullptr);
    // Every entry is black or white, so every pixel becomes exactly 0 or 1.
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(reduced));
    // The rows come from the image and the colours from the copy, so the image block must stay
    // locked up to here.
    SetDIBits(screen, mono, 0, static_cast<WORD>(height), DibRowsIn(block, blockSize, header), info,
              DIB_RGB_COLORS);
    GlobalUnlock(reduced);
    GlobalFree(reduced);

    const MonoLayout layout = MonoLayoutOf(header.biWidth, header.biHeight);
    // Unlocked before the store, which may put another handle in `*dib`.
    GlobalUnlock(*dib);
    const bool stored = StoreMonoImage(dib, screen, mono, layout);
    ReleaseDC(nullptr, screen);
    DeleteObject(mono);
    return stored;
}

BOOL MONODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemInt(dialog, kThresholdEdit, static_cast<UINT>(monoThreshold), FALSE);
            CheckDlgButton(dialog, kDitheringBox, 0);
            monoDithering = 0;
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            break;
        default:
            return FALSE;
    }
    switch (wParam) {
        case IDOK: {
            // Text that is no number reads as 0, which is accepted.
            monoThreshold =
                static_cast<SHORT>(GetDlgItemInt(dialog, kThresholdEdit, nullptr, TRUE));
            // The field is read as signed, so a minus sign gives a negative number that is refused
            // here. ThresholdTable relies on this range, because a negative threshold would become
            // a huge unsigned limit.
            if (monoThreshold >= 0 && monoThreshold <= 255) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            HWND edit = GetDlgItem(dialog, kThresholdEdit);
            // Ticking the dithering box disables the field, and a disabled window can't take the
            // focus.
            EnableWindow(edit, TRUE);
            SetFocus(edit);
            return FALSE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kDitheringBox: {
            if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) {
                return FALSE;
            }
            monoDithering = static_cast<WORD>(IsDlgButtonChecked(dialog, kDitheringBox));
            HWND edit = GetDlgItem(dialog, kThresholdEdit);
            if (monoDithering) {
                // The focus moves off the field before it is disabled; otherwise keystrokes would
                // go to a window that ignores them.
                SetFocus(GetDlgItem(dialog, kDitheringBox));
                EnableWindow(edit, FALSE);
            } else {
                EnableWindow(edit, TRUE);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void ConvertToMono(DibWindow* window) {
    DibWindow& w = *window;
    monoThreshold = 128;
    monoDithering = 0;
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&MONODLGPROC), theApp->hInstance);
    const SHORT result =
        DialogBox(theApp->hInstance, "MonoDlg", w.hwnd, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    // -1: the dialog could not be made, so nothing was chosen.
    if (result == 0 || result == -1) {
        return;
    }
    if (monoDithering) {
        // No result comes back, so the view is repainted after a cancelled or failed run too.
        DitherToMono(&w);
        if (w.view != nullptr) {
            w.view->Invalidate(nullptr);
        }
        return;
    }
    ThresholdToMono(w);
}
