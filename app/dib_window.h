// The main window and the holder of the document: the one image, its file
// name, whether an image is loaded, whether it has unsaved changes, and the
// view mode.
#pragma once

#include "app/edit_history.h"
#include "framework/frame_window.h"

class DibView;

class DibWindow : public FrameWindow {
  public:
    explicit DibWindow(LPCSTR title);
    // Deletes the view object; the image block is freed on WM_DESTROY.
    ~DibWindow() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Carries out a menu or accelerator command; unknown numbers are ignored.
    void DoCommand(WORD id);
    // Grays, enables and checks the items of popup `index` of the menu bar.
    void InitPopup(HMENU hMenu, WORD index);
    // Tells the view that the image or the view mode changed: it recomputes
    // its scroll ranges at once and repaints later.
    void NotifyView();
    // A warning over the window: `text` under the program's name, with the
    // exclamation icon.
    void Warn(LPCSTR text) const;
    // Sets the window's title, and the view's name that follows it.
    void SetTitle(LPCSTR title);
    // The unsaved-changes question before an action that discards the image.
    // True when the action may go on: nothing unsaved, No, or Yes with a
    // save that succeeded. `sendSave` runs Save through SendMessage rather
    // than calling DoCommand directly.
    bool QuerySave(bool sendSave);

    // Undo and Redo. The routines that change the document record each
    // change as a step, before the state shown is left:
    // The image shown now (its block `before`, which the history takes, or
    // null when there is none) becomes the newest undo step.
    void KeepStep(HGLOBAL before);
    // Before a change of the colour table alone (the entries present in the
    // block): a copy of the table becomes the newest undo step. False, after
    // "Out of memory", when no copy can be had: the change is not made.
    bool KeepColorTable();
    // A change wrote the image into a new block: the old one becomes the
    // newest undo step and `changed` the image.
    void ReplaceImage(HGLOBAL changed);
    // A file is about to be read: the steps go, and the state read is the
    // file's.
    void RestartHistory();

    DibView* view;
    HGLOBAL hDib;
    char fileName[82];
    WORD hasImage;
    WORD saved;
    WORD viewMode;

  private:
    // Undo (back) or Redo: the state kept swaps with the one shown.
    void StepHistory(bool back);
    void Save(BOOL saveAs);
    // Ctrl+wheel and the zoom keys: `steps` fixed view modes larger (smaller
    // when negative).
    void Zoom(SHORT steps);
    void OpenDropped(HDROP drop);
    DWORD HistoryBudget() const;

    EditHistory history_;
    // The last title that named the file, shown again by Undo and Redo.
    char fileTitle_[48];
    bool titleShowsFile_;
};
