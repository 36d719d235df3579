// What the Qt windows of the modal interactions (message box, file dialog,
// colour chooser) keep alike: the Qt dialog, which Qt may delete on its own,
// and the callback that runs once when it closes.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

namespace qtbackend {

struct ModalState {
    QPointer<QDialog> dialog;
    QMetaObject::Connection watch;
    bool finished = false;
    std::function<void()> onFinished;

    ModalState() = default;
    // Deletes the dialog (DeleteDialog).
    ~ModalState();
    ModalState(const ModalState&) = delete;
    ModalState& operator=(const ModalState&) = delete;

    // Keeps `d` as the dialog; its destruction finishes too.
    void Watch(QDialog* d);
    // Disconnects this state's own connections and deletes the dialog, once:
    // closing must not call back into a caller that is already done with
    // it. Those connections use the dialog as their context. A state whose
    // members the dialog uses to its end deletes it first in its destructor.
    void DeleteDialog();
    // Runs the callback the first time only.
    void Finish();
    // Closed, or deleted by Qt.
    bool Finished() const { return finished || !dialog; }
    // Still open: it may be driven.
    bool Open() const { return dialog && !finished; }
};

}  // namespace qtbackend
