/*
 * Replaces the document with a BMP file chosen in the dialog or taken from a drop. Both entry
 * points fill the same dialog record and share OpenChosen, which runs only once a file was
 * accepted.
 */
#include "image/open_bitmap.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "image/bmp_file_dialog.h"
#include "image/read_bmp_file.h"

#include <cstring>

namespace {

// The work after the dialog: the file chosen, its path in dialog.file and
// the title text in dialog.title.
void OpenChosen(DibWindow& w, const BmpFileDialog& dialog) {
    w.RestartHistory();
    // The old block is freed before the new file is read, so a refused file leaves the window
    // without an image.
    if (w.hasImage) {
        GlobalFree(w.hDib);
        w.hDib = nullptr;
        w.hasImage = 0;
        w.SetTitle(theApp->name);
    }
    std::memcpy(w.fileName, dialog.file, sizeof w.fileName);
    w.fileName[sizeof w.fileName - 1] = '\0';

    // On refusal ReadBmpFile leaves hDib null, which agrees with hasImage still being 0.
    LPCSTR refused = ReadBmpFile(w.fileName, &w.hDib);
    if (refused == nullptr) {
        w.saved = 1;
        w.hasImage = 1;
        w.SetTitle(dialog.title);
    } else {
        w.Warn(refused);
    }
}

}  // namespace

void OpenBitmap(DibWindow* window) {
    DibWindow& w = *window;
    BmpFileDialog dialog;
    PrepareBmpFileDialog(dialog, w, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (GetOpenFileName(&dialog.ofn)) {
        OpenChosen(w, dialog);
    }
    w.NotifyView();
}

void OpenDroppedBitmap(DibWindow* window, HDROP drop) {
    DibWindow& w = *window;
    BmpFileDialog dialog;
    PrepareBmpFileDialog(dialog, w, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (GetDroppedFileName(drop, &dialog.ofn)) {
        OpenChosen(w, dialog);
    }
    w.NotifyView();
}
