/*
 * Runs Qt's colour picker without blocking: Open() shows it and returns, and the answer is
 * collected later. The dialog's finished signal stores the colour in the Impl if it was accepted
 * and then calls Finish(), so Choice() only reads stored state. Accept() and Cancel() end the
 * dialog through that same signal. The custom colours are not held here: they live in
 * QColorDialog's static list, which the whole process shares.
 */
#include "platform/qt/qt_color_dialog.h"

#include "platform/qt/qt_modal_state.h"
#include "platform/qt/widget_of.h"

#include <QColor>
#include <QColorDialog>

#include <new>
#include <utility>

namespace qtbackend {

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c) {
    // The colour may be held in another model such as HSV, so it is converted once before its
    // parts are read. QColor(255, 128, 0) becomes 0x000080FF.
    const QColor rgb = c.toRgb();
    return RGB(static_cast<BYTE>(rgb.red()), static_cast<BYTE>(rgb.green()),
               static_cast<BYTE>(rgb.blue()));
}

}  // namespace

struct QtColorDialog::Impl : ModalState {
    std::optional<COLORREF> choice;

    QColorDialog* Chooser() const { return static_cast<QColorDialog*>(dialog.data()); }
};

QtColorDialog::QtColorDialog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

QtColorDialog::~QtColorDialog() = default;

std::unique_ptr<QtColorDialog> QtColorDialog::Open(HWND owner, COLORREF initial,
                                                   const COLORREF (&custom)[16],
                                                   std::function<void()> finished) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->onFinished = std::move(finished);
        // Qt keeps custom colours in the user's settings between processes;
        // the caller's list replaces them every time.
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
        }
        auto* dialog = new QColorDialog(TopLevelWidgetOf(owner));
        impl->Watch(dialog);
        dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        dialog->setCurrentColor(ToQColor(initial));
        // The raw pointer stays good after the move below: moving the unique_ptr hands over the
        // Impl without changing its address.
        Impl* state = impl.get();
        QObject::connect(dialog, &QDialog::finished, dialog, [state, dialog](int code) {
            if (code == QDialog::Accepted)
                state->choice = FromQColor(dialog->selectedColor());
            state->Finish();
        });
        dialog->open();
        dialog->activateWindow();
        return std::unique_ptr<QtColorDialog>(new QtColorDialog(std::move(impl)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool QtColorDialog::Finished() const {
    return impl_->Finished();
}

std::optional<COLORREF> QtColorDialog::Choice() const {
    return impl_->choice;
}

COLORREF QtColorDialog::Current() const {
    // 0 is also the value of black, so the result alone does not tell a dialog that is gone from
    // one showing black.
    return impl_->dialog ? FromQColor(impl_->Chooser()->currentColor()) : 0;
}

void QtColorDialog::SetCurrent(COLORREF colour) {
    if (impl_->dialog)
        impl_->Chooser()->setCurrentColor(ToQColor(colour));
}

void QtColorDialog::ReadCustom(COLORREF (&out)[16]) const {
    for (int i = 0; i < 16; ++i) {
        // Slots beyond the end of Qt's list read as 0, so the caller's array is filled completely.
        out[i] = i < QColorDialog::customCount() ? FromQColor(QColorDialog::customColor(i)) : 0;
    }
}

void QtColorDialog::Accept() {
    if (impl_->Open())
        impl_->dialog->accept();
}

void QtColorDialog::Cancel() {
    if (impl_->Open())
        impl_->dialog->reject();
}

}  // namespace qtbackend
