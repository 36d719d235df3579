#include "platform/qt/qt_modal_state.h"

namespace qtbackend {

ModalState::~ModalState() {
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

void ModalState::Watch(QDialog* d) {
    dialog = d;
    watch = QObject::connect(d, &QObject::destroyed, [this]() { Finish(); });
}

void ModalState::Finish() {
    if (finished)
        return;
    finished = true;
    if (onFinished)
        onFinished();
}

}  // namespace qtbackend
