/*
 * Writes the image to its current file, or with saveAs to one chosen in the dialog. The outcome
 * separates a save that never got a file to write from one that failed afterwards, and the image
 * is marked saved only when the writes and the close all succeeded.
 */
#include "image/save_bitmap.h"

#include "app/dib_window.h"
#include "image/bmp_file_dialog.h"
#include "image/dib.h"

#include <cstring>

namespace {

constexpr DWORD kChunk = 8192;

bool WriteAll(HFILE file, const BYTE* block, DWORD blockSize, const BITMAPFILEHEADER& fileHeader) {
    if (_lwrite(file, &fileHeader, sizeof fileHeader) != sizeof fileHeader) {
        return false;
    }
    DWORD offset = 0;
    DWORD remaining = blockSize;
    while (remaining != 0) {
        // A block of 20000 bytes goes out as 8192, 8192 and 3616.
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

SaveOutcome SaveBitmap(DibWindow* window, BOOL saveAs) {
    DibWindow& w = *window;
    if (!w.hasImage) {
        return SaveOutcome::NotWritten;
    }
    if (saveAs) {
        BmpFileDialog dialog;
        PrepareBmpFileDialog(dialog, w, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
        if (!GetSaveFileName(&dialog.ofn)) {
            return SaveOutcome::NotWritten;
        }
        // The new name and title are taken before the file is created, so they stay even when the
        // save then fails.
        std::memcpy(w.fileName, dialog.file, sizeof w.fileName);
        w.fileName[sizeof w.fileName - 1] = '\0';
        w.SetTitle(dialog.title);
    }

    HFILE file = _lcreat(w.fileName, 0);
    if (file == HFILE_ERROR) {
        w.Warn("Cannot write this file");
        return SaveOutcome::NotWritten;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    // A failed lock gives size 0 and an all-zero header; nothing is written to the file just
    // created, and the save ends as a writing error.
    DWORD blockSize = block != nullptr ? GlobalSize(w.hDib) : 0;
    BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);

    BITMAPFILEHEADER fileHeader{};
    FillBmpFileHeader(&header, blockSize, &fileHeader);

    bool written = block != nullptr && WriteAll(file, block, blockSize, fileHeader);
    // The close puts the file in place: the last of it can still fail there.
    written = _lclose(file) == 0 && written;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (block != nullptr) {
        GlobalUnlock(w.hDib);
    }
    // ReadBmpFile refuses a biSize of 16 or less, so such a block counts as a writing error even
    // when all its bytes were written.
    if (written && header.biSize > 16) {
        w.saved = 1;
        return SaveOutcome::Saved;
    }
    // Whatever is on disk now (a file written in place stays partly written)
    // may not be the image.
    w.saved = 0;
    w.Warn("Writing error");
    return SaveOutcome::WritingError;
}
