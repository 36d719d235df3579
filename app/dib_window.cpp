/*
 * Handles the main window's messages and the state that goes with them. Commands, wheel turns and
 * dropped files are passed on to DoCommand, Zoom and OpenDropped, while closing the window or
 * ending the session first goes through QuerySave. Menu items are set afresh from the document's
 * state when a popup opens. The view may be missing, so code that uses it tests the pointer first.
 */
#include "app/dib_window.h"

#include "app/command_ids.h"
#include "framework/application.h"
#include "framework/message_params.h"
#include "framework/wrap16.h"
#include "view/dib_view.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

DibWindow::DibWindow(LPCSTR title)
    : FrameWindow(title, LoadMenu(theApp->hInstance, "MainMenu")),
      view(nullptr),
      hDib(nullptr),
      fileName{},
      hasImage(0),
      saved(0),
      viewMode(IDM_NORMAL),
      fileTitle_{},
      titleShowsFile_(false) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    // The view's one-pixel border lies just outside the client area.
    InflateRect(&rect, 1, 1);
    view = new (std::nothrow) DibView(this, rect);
    if (view == nullptr) {
        MessageBox(nullptr, "Out of memory", theApp->name, MB_ICONSTOP);
        DestroyWindow(hwnd);
        return;
    }
    // A file dropped on the window opens as if chosen in the open dialog.
    DragAcceptFiles(hwnd, TRUE);
}

DibWindow::~DibWindow() {
    delete view;
}

void DibWindow::Warn(LPCSTR text) const {
    MessageBox(hwnd, text, theApp->name, MB_ICONEXCLAMATION);
}

void DibWindow::SetTitle(LPCSTR title) {
    titleShowsFile_ = std::strcmp(title, theApp->name) != 0;
    // Undo and Redo pass fileTitle_ itself, which must not be both source and destination of
    // memcpy. A longer title from elsewhere is cut to 47 characters in the copy, while the window
    // still gets all of it.
    if (titleShowsFile_ && title != fileTitle_) {
        const std::size_t n = std::min(std::strlen(title), sizeof fileTitle_ - 1);
        std::memcpy(fileTitle_, title, n);
        fileTitle_[n] = '\0';
    }
    SetWindowText(hwnd, title);
    if (view != nullptr) {
        view->Rename();
    }
}

void DibWindow::NotifyView() {
    if (view == nullptr) {
        return;
    }
    // Sent, not posted, so the view has handled the message before it is marked for repainting.
    SendMessage(view->hwnd, WM_USER, 0, 0);
    view->Invalidate(nullptr);
}

bool DibWindow::QuerySave(bool sendSave) {
    if (!hasImage || saved) {
        return true;
    }
    SHORT answer = MessageBox(hwnd, "Do you want to save this bitmap?", theApp->name,
                              MB_ICONQUESTION | MB_YESNOCANCEL);
    // Cancel stops the caller outright; No skips the save and falls through to the final return.
    if (answer == IDCANCEL) {
        return false;
    }
    if (answer == IDYES) {
        if (sendSave) {
            SendMessage(hwnd, WM_COMMAND, IDM_SAVE, 0);
        } else {
            DoCommand(IDM_SAVE);
        }
        // A save that did not succeed (dialog cancelled, file not created,
        // writing error) leaves `saved` clear: the image is kept.
        return saved != 0;
    }
    return true;
}

LRESULT DibWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            if (hasImage) {
                // The block shown is held apart from the history's steps, so it needs its own
                // free.
                GlobalFree(hDib);
                hDib = nullptr;
                hasImage = 0;
            }
            history_.Clear();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE: {
            if (view != nullptr) {
                RECT client{};
                GetClientRect(hwnd, &client);
                // The view starts at -1 and is two pixels larger than the client area, so its
                // border falls outside on each side: a client width of 300 gives 302, covering -1
                // to 300.
                SHORT w = Add16(client.right, 2);
                SHORT h = Add16(client.bottom, 2);
                MoveWindow(view->hwnd, -1, -1, w, h, TRUE);
            }
            return FrameWindow::WindowProc(message, wParam, lParam);
        }
        case WM_CLOSE:
            if (QuerySave(true)) {
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_QUERYENDSESSION:
            // Zero refuses the end of the session, so Cancel or a failed save keeps the image.
            return QuerySave(true) ? 1 : 0;
        case WM_GETMINMAXINFO: {
            auto* info = PointerFromLParam<MINMAXINFO>(lParam);
            if (info != nullptr) {
                info->ptMinTrackSize.x = static_cast<SHORT>(10 * GetSystemMetrics(SM_CXVSCROLL));
                info->ptMinTrackSize.y = static_cast<SHORT>(8 * GetSystemMetrics(SM_CYHSCROLL));
            }
            return 0;
        }
        case WM_SETFOCUS:
            // The keyboard scrolls the view.
            if (view != nullptr) {
                SetFocus(view->hwnd);
            }
            return 0;
        case WM_COMMAND:
            DoCommand(wParam);
            return 0;
        case WM_MOUSEWHEEL:
            if (LOWORD(static_cast<DWORD>(lParam)) & MK_CONTROL) {
                // The signed cast keeps the direction: with a WHEEL_DELTA of 120, 240 gives 2
                // steps and -120 gives -1, while a turn of 60 divides to 0.
                Zoom(static_cast<SHORT>(static_cast<SHORT>(wParam) / WHEEL_DELTA));
            }
            return 0;
        case WM_DROPFILES:
            OpenDropped(DropFromWParam(wParam));
            return 0;
        case WM_INITMENUPOPUP:
            // A nonzero high word marks the system menu, which is left alone; the low word is the
            // popup's position.
            if (HIWORD(static_cast<DWORD>(lParam)) == 0) {
                InitPopup(MenuFromWParam(wParam), LOWORD(static_cast<DWORD>(lParam)));
            }
            return 0;
        default:
            return FrameWindow::WindowProc(message, wParam, lParam);
    }
}

void DibWindow::InitPopup(HMENU hMenu, WORD index) {
    UINT imageState = hasImage ? MF_ENABLED : MF_GRAYED;
    switch (index) {
        case 0:
            EnableMenuItem(hMenu, IDM_SAVE, MF_BYCOMMAND | imageState);
            EnableMenuItem(hMenu, IDM_SAVEAS, MF_BYCOMMAND | imageState);
            break;
        case 1: {
            for (WORD id : {IDM_COPY, IDM_COPYDIB, IDM_SIZE, IDM_PALETTE, IDM_INVERT, IDM_MONO}) {
                EnableMenuItem(hMenu, id, MF_BYCOMMAND | imageState);
            }
            // Paste depends on the clipboard alone, so it can be enabled with no image loaded.
            bool clip = IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB);
            EnableMenuItem(hMenu, IDM_PASTE, MF_BYCOMMAND | (clip ? MF_ENABLED : MF_GRAYED));
            EnableMenuItem(hMenu, IDM_UNDO,
                           MF_BYCOMMAND | (history_.CanUndo() ? MF_ENABLED : MF_GRAYED));
            EnableMenuItem(hMenu, IDM_REDO,
                           MF_BYCOMMAND | (history_.CanRedo() ? MF_ENABLED : MF_GRAYED));
            break;
        }
        case 2:
            // The loop relies on the view commands being numbered without gaps, 20 to 24.
            for (WORD id = IDM_NORMAL; id <= IDM_FIT; ++id) {
                CheckMenuItem(hMenu, id, MF_BYCOMMAND | MF_UNCHECKED);
            }
            CheckMenuItem(hMenu, viewMode, MF_BYCOMMAND | MF_CHECKED);
            break;
        default:
            break;
    }
}
