#include "image/open_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/bmp_file_dialog.h"

#include <cstring>

namespace {

constexpr DWORD kChunk = 8192;
constexpr WORD kBmpMagic = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderBytes = 14;

DWORD Read32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Reads `length` bytes into `block` in chunks; the length still missing when
// a chunk comes short or a read fails (0 when all came).
DWORD ReadChunks(HFILE file, BYTE* block, DWORD length) {
    DWORD offset = 0;
    while (length != 0) {
        DWORD chunk = length >= kChunk ? kChunk : length;
        UINT got = _lread(file, block + offset, static_cast<UINT>(chunk));
        if (got != chunk) {
            break;
        }
        offset += chunk;
        length -= chunk;
    }
    return length;
}

}  // namespace

void OpenBitmap(DibWindow* window) {
    DibWindow& w = *window;
    BmpFileDialog dialog;
    PrepareBmpFileDialog(dialog, w, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);

    auto fail = [&](HFILE file, LPCSTR message) {
        if (file != HFILE_ERROR) {
            _lclose(file);
        }
        MessageBox(w.hwnd, message, theApp->name, MB_ICONEXCLAMATION);
    };

    if (GetOpenFileName(&dialog.ofn)) {
        if (w.hasImage) {
            GlobalFree(w.hDib);
            w.hDib = nullptr;
            w.hasImage = 0;
            SetWindowText(w.hwnd, theApp->name);
        }
        std::memcpy(w.fileName, dialog.file, sizeof w.fileName);
        w.fileName[sizeof w.fileName - 1] = '\0';

        HFILE file = _lopen(w.fileName, OF_READ);
        BYTE header[kFileHeaderBytes] = {};
        if (file == HFILE_ERROR || _lread(file, header, kFileHeaderBytes) != kFileHeaderBytes ||
            (static_cast<WORD>(header[0] | (header[1] << 8))) != kBmpMagic) {
            fail(file, "File format not valid");
        } else {
            // A bfSize below 14 wraps to nearly 4 GB, which cannot be had.
            DWORD length = Read32(header + 2) - kFileHeaderBytes;
            w.hDib = GlobalAlloc(GMEM_MOVEABLE, length);
            if (w.hDib == nullptr && length != 0) {
                fail(file, "Out of memory\nCannot open file");
            } else {
                SetCursor(LoadCursor(nullptr, IDC_WAIT));
                auto* block = w.hDib != nullptr ? static_cast<BYTE*>(GlobalLock(w.hDib)) : nullptr;
                DWORD missing = length;
                if (block != nullptr) {
                    missing = ReadChunks(file, block, length);
                }
                _lclose(file);
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
                if (block != nullptr && missing == 0 && length >= 4 && Read32(block) > 16) {
                    GlobalUnlock(w.hDib);
                    w.saved = 1;
                    w.hasImage = 1;
                    SetWindowText(w.hwnd, dialog.title);
                } else {
                    if (block != nullptr) {
                        GlobalUnlock(w.hDib);
                    }
                    if (w.hDib != nullptr) {
                        GlobalFree(w.hDib);
                    }
                    w.hDib = nullptr;
                    fail(HFILE_ERROR, "File format not valid");
                }
            }
        }
    }
    w.NotifyView();
}
