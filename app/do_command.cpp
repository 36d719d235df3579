/*
 * Carries out the main window's commands, whether they come from a message, from QuerySave or from
 * Zoom. DoCommand hands image work to routines that take the window, and handles view modes, help
 * and the about box itself. Save reports its outcome to the history, from which Undo and Redo
 * later work out `saved`.
 */
#include "app/command_ids.h"
#include "app/dib_window.h"
#include "framework/application.h"
#include "image/copy_bitmap.h"
#include "image/copy_dib.h"
#include "image/dib.h"
#include "image/open_bitmap.h"
#include "image/paste_bitmap.h"
#include "image/save_bitmap.h"
#include "ops/change_palette.h"
#include "ops/change_size.h"
#include "ops/convert_to_mono.h"
#include "ops/invert_colors.h"
#include "view/dib_view.h"
#include "view/zoom_step.h"

#include <cstring>

namespace {

constexpr char kAboutText[] =
    "     Pixmend 1.1\n"
    "A simple program to modify\n"
    "some parameters of bitmaps\n"
    "     The Pixmend developers, 2026\n"
    "Distributed under the MIT License.";

}  // namespace

void DibWindow::Save(BOOL saveAs) {
    switch (SaveBitmap(this, saveAs)) {
        case SaveOutcome::Saved:
            history_.NoteSaved();
            break;
        case SaveOutcome::WritingError:
            // A file written in place may now hold none of the states.
            history_.NoteFileUnknown();
            break;
        // Nothing reached the file, so the history's note of which state it holds stays as it was.
        case SaveOutcome::NotWritten:
            break;
    }
}

void DibWindow::Zoom(SHORT steps) {
    LONG width = 0;
    LONG height = 0;
    if (hasImage) {
        if (const auto* block = static_cast<const BYTE*>(GlobalLock(hDib))) {
            // The header is a copy, and the sizes are taken from it before the block is unlocked.
            // With no image, or when the lock fails, both sizes stay 0.
            const BITMAPINFOHEADER header = CopyDibHeader(block, GlobalSize(hDib));
            width = header.biWidth;
            height = header.biHeight;
            GlobalUnlock(hDib);
        }
    }
    RECT client{};
    if (view != nullptr) {
        GetClientRect(view->hwnd, &client);
    }
    const WORD mode = ZoomedMode(viewMode, steps, width, height, client.right, client.bottom);
    // At either end the view stays as it is.
    if (mode != viewMode) {
        // Going through DoCommand gives a zoom step the same path as a view item chosen from the
        // menu.
        DoCommand(mode);
    }
}

void DibWindow::OpenDropped(HDROP drop) {
    // As File Open with the file chosen: the question first, then the file.
    if (DragQueryFile(drop, 0xFFFF, nullptr, 0) > 0 && QuerySave(false)) {
        OpenDroppedBitmap(this, drop);
    }
    // Runs on every path, and last, because the opening routine still needs the handle.
    DragFinish(drop);
}

void DibWindow::DoCommand(WORD id) {
    switch (id) {
        case IDM_OPEN:
            if (QuerySave(false)) {
                OpenBitmap(this);
            }
            break;
        case IDM_SAVE:
            // An image without a file name is saved as by Save As.
            Save(fileName[0] == '\0');
            break;
        case IDM_SAVEAS:
            Save(TRUE);
            break;
        case IDM_ABOUT:
            MessageBox(hwnd, kAboutText, theApp->name, MB_ICONINFORMATION);
            break;
        case IDM_EXIT:
            // The save question is asked by the WM_CLOSE handler, so it is not asked here.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case IDM_COPY:
            CopyBitmap(this);
            break;
        case IDM_COPYDIB:
            CopyDib(this);
            break;
        case IDM_PASTE:
            PasteBitmap(this);
            break;
        case IDM_UNDO:
            StepHistory(true);
            break;
        case IDM_REDO:
            StepHistory(false);
            break;
        case IDM_SIZE:
            ChangeSize(this);
            break;
        case IDM_PALETTE:
            ChangePalette(this);
            break;
        case IDM_INVERT:
            InvertColors(this);
            break;
        case IDM_MONO:
            ConvertToMono(this);
            break;
        case IDM_NORMAL:
        case IDM_ZOOM200:
        case IDM_ZOOM400:
        case IDM_SHRINK50:
        case IDM_FIT:
            // The command number itself is stored as the mode. The image is untouched, so no undo
            // step is kept.
            viewMode = id;
            NotifyView();
            break;
        case IDM_ZOOMIN:
            Zoom(1);
            break;
        case IDM_ZOOMOUT:
            Zoom(-1);
            break;
        case IDM_HELP: {
            // The application name and ".HLP", no directory.
            char helpFile[64] = {};
            std::size_t n = std::strlen(theApp->name);
            // Five bytes are held back for ".HLP" and its null, so at most 59 characters of the
            // name are used.
            if (n > sizeof helpFile - 5) {
                n = sizeof helpFile - 5;
            }
            std::memcpy(helpFile, theApp->name, n);
            std::memcpy(helpFile + n, ".HLP", 5);
            WinHelp(hwnd, helpFile, HELP_CONTENTS, 0);
            break;
        }
        default:
            break;
    }
}
