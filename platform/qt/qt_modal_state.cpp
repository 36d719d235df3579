#include "platform/qt/qt_modal_state.h"

namespace qtbackend {

ModalState::~ModalState() {
    if (dialog) {
        QObject::disconnect(dialog, nullptr, nullptr, nullptr);
        delete dialog.data();
    }
}

void ModalState::Watch(QDialog* d) {
    dialog = d;
    QObject::connect(d, &QObject::destroyed, [this]() { Finish(); });
}

void ModalState::Finish() {
    if (finished)
        return;
    finished = true;
    if (onFinished)
        onFinished();
}

}  // namespace qtbackend
