#include "image/save_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/bmp_file_dialog.h"
#include "image/dib.h"

#include <cstring>

namespace {

constexpr DWORD kChunk = 8192;
constexpr DWORD kFileHeaderBytes = 14;

void Put16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v & 0xFFu);
    p[1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFFu);
    }
}

bool WriteAll(HFILE file, const BYTE* block, DWORD blockSize,
              const BYTE (&fileHeader)[kFileHeaderBytes]) {
    if (_lwrite(file, fileHeader, kFileHeaderBytes) != kFileHeaderBytes) {
        return false;
    }
    DWORD offset = 0;
    DWORD remaining = blockSize;
    while (remaining != 0) {
        DWORD chunk = remaining >= kChunk ? kChunk : remaining;
        if (_lwrite(file, block + offset, static_cast<UINT>(chunk)) != chunk) {
            return false;
        }
        offset += chunk;
        remaining -= chunk;
    }
    return true;
}

}  // namespace

BOOL SaveBitmap(DibWindow* window, BOOL saveAs) {
    DibWindow& w = *window;
    if (!w.hasImage) {
        return FALSE;
    }
    if (saveAs) {
        BmpFileDialog dialog;
        PrepareBmpFileDialog(dialog, w, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
        if (!GetSaveFileName(&dialog.ofn)) {
            return FALSE;
        }
        std::memcpy(w.fileName, dialog.file, sizeof w.fileName);
        w.fileName[sizeof w.fileName - 1] = '\0';
        SetWindowText(w.hwnd, dialog.title);
    }

    HFILE file = _lcreat(w.fileName, 0);
    if (file == HFILE_ERROR) {
        MessageBox(w.hwnd, "Cannot write this file", theApp->name, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    DWORD blockSize = block != nullptr ? GlobalSize(w.hDib) : 0;
    BITMAPINFOHEADER header = ReadDibHeader(block, blockSize);

    BYTE fileHeader[kFileHeaderBytes] = {};
    Put16(fileHeader, 0x4D42);
    Put32(fileHeader + 2, blockSize + kFileHeaderBytes);
    // All 32 bits of biSize; the table size in 16 bits. The three masks of a
    // BI_BITFIELDS image lie before the rows as well.
    WORD table = static_cast<WORD>((4u * DibNumColors(header)) & 0xFFFFu);
    DWORD offBits = kFileHeaderBytes + header.biSize + table;
    if (header.biSize == 40 && header.biCompression == BI_BITFIELDS) {
        offBits += 12;
    }
    Put32(fileHeader + 10, offBits);

    bool written = block != nullptr && WriteAll(file, block, blockSize, fileHeader);
    _lclose(file);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (block != nullptr) {
        GlobalUnlock(w.hDib);
    }
    if (written && header.biSize > 16) {
        w.saved = 1;
        return TRUE;
    }
    // The file on disk is not the image any more, whatever it was before.
    w.saved = 0;
    MessageBox(w.hwnd, "Writing error", theApp->name, MB_ICONEXCLAMATION);
    return FALSE;
}
