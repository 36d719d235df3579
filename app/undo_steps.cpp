// How the main window keeps the document's changes as steps, and Undo and
// Redo over them.
#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib.h"

DWORD DibWindow::HistoryBudget() const {
    // A quarter of what one block may take.
    return GlobalCompact(0) / 4u;
}

void DibWindow::KeepStep(HGLOBAL before) {
    history_.Keep(EditHistory::State{before, hasImage, titleShowsFile_}, HistoryBudget());
}

bool DibWindow::KeepColorTable() {
    DWORD at = 0;
    DWORD length = 0;
    if (const auto* block = static_cast<const BYTE*>(GlobalLock(hDib))) {
        const DWORD size = GlobalSize(hDib);
        const BITMAPINFOHEADER header = CopyDibHeader(block, size);
        at = header.biSize & 0xFFFFu;
        length = 4u * DibColorsInBlock(header, size);
        GlobalUnlock(hDib);
    }
    if (!history_.KeepBytes(EditHistory::State{hDib, hasImage, titleShowsFile_}, at, length,
                            HistoryBudget())) {
        Warn("Out of memory");
        return false;
    }
    return true;
}

void DibWindow::ReplaceImage(HGLOBAL changed) {
    KeepStep(hDib);
    hDib = changed;
}

void DibWindow::RestartHistory() {
    history_.Restart();
}

void DibWindow::StepHistory(bool back) {
    if (back ? !history_.CanUndo() : !history_.CanRedo()) {
        return;
    }
    EditHistory::State shown{hDib, hasImage, titleShowsFile_};
    if (back) {
        history_.Undo(&shown, HistoryBudget());
    } else {
        history_.Redo(&shown, HistoryBudget());
    }
    hDib = shown.block;
    hasImage = shown.hasImage;
    saved = history_.ShownIsSaved() ? 1 : 0;
    SetTitle(shown.showsFile ? fileTitle_ : theApp->name);
    // The size may have changed as well as the pixels.
    NotifyView();
}
