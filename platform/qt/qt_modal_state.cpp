#include "platform/qt/qt_modal_state.h"

#include <QApplication>
#include <QWidget>

namespace qtbackend {

ModalState::~ModalState() {
    DeleteDialog();
}

void ModalState::DeleteDialog() {
    if (dialog) {
        // Only this state's connections: those made with the dialog as their
        // context, and the watch. Qt's own must still see the deletion (the
        // accessibility cache forgets the dialog on it; without that, a
        // later dialog made at the same address is taken for this one and
        // left out of what a screen reader finds).
        QObject::disconnect(watch);
        QObject::disconnect(dialog, nullptr, dialog, nullptr);
        delete dialog.data();
    }
}

namespace {

// Popups left open by the closed dialog (the completion list of a typed
// path is one, parented to no widget of the dialog). While a popup is open
// Qt ignores the activation of another window: the owner, which the window
// manager or the X server activates next, would never read as active.
// Nothing else can have a popup open while a modal dialog runs.
void ClosePopups() {
    QWidget* last = nullptr;
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || popup == last)
            return;
        last = popup;
        popup->close();
    }
}

}  // namespace

void ModalState::Watch(QDialog* d) {
    dialog = d;
    watch = QObject::connect(d, &QObject::destroyed, [this]() { Finish(); });
}

void ModalState::Finish() {
    if (finished)
        return;
    finished = true;
    ClosePopups();
    if (onFinished)
        onFinished();
}

}  // namespace qtbackend
