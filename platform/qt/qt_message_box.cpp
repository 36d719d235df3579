/*
 * Shows a QMessageBox without blocking and translates between Qt's buttons and the caller's button
 * ids. Open() records each button with its id; a click looks the id up and stores it, while the
 * finished signal calls Finish(). Result() combines the two, falling back on the escape id when
 * the box closed without a click. Press() and Dismiss() act through the real buttons where they
 * can, so answers given by code and by the user take one path.
 */
#include "platform/qt/qt_message_box.h"

#include "platform/qt/qt_modal_state.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/widget_of.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QString>

#include <algorithm>
#include <new>
#include <utility>

namespace qtbackend {

namespace {

// Room for the title bar's buttons and margins, in lines of caption text.
constexpr int kCaptionButtonsRoom = 8;

QMessageBox::StandardButton StandardButtonFor(SHORT id) {
    switch (id) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        default:
            // Open() skips ids that end up here, so an unknown id adds no button.
            return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Stop:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The icon's name tells a screen reader the kind of box.
QString IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Stop:
            return QStringLiteral("Error");
        case BoxIcon::Question:
            return QStringLiteral("Question");
        case BoxIcon::Exclamation:
            return QStringLiteral("Warning");
        case BoxIcon::Information:
            return QStringLiteral("Information");
        case BoxIcon::None:
            break;
    }
    return QString();
}

// The title bar shows the caption beside the window manager's buttons, which
// take more than the room Qt leaves: a short text must not make the box so
// narrow that the caption is cut.
void KeepCaptionWhole(QMessageBox* box) {
    QFont font = box->font();
    font.setBold(true);
    const QFontMetrics fm(font);
    int width = fm.horizontalAdvance(box->windowTitle()) + kCaptionButtonsRoom * fm.height();
    if (const QScreen* screen = box->screen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // QMessageBox works out its own size from its layout, so the width is requested by an
        // empty row there. The row has no height and spans every column, and the layout takes
        // ownership of the spacer.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

}  // namespace

struct QtMessageBox::Impl : ModalState {
    // In the caller's order, without the ids that were skipped; the first one becomes the default
    // button.
    std::vector<std::pair<QAbstractButton*, SHORT>> buttons;
    SHORT escape = IDCANCEL;
    SHORT result = 0;  // the button clicked; 0 for none
};

QtMessageBox::QtMessageBox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

QtMessageBox::~QtMessageBox() = default;

std::unique_ptr<QtMessageBox> QtMessageBox::Open(HWND owner, std::string_view text,
                                                 std::string_view caption, BoxIcon icon,
                                                 const std::vector<SHORT>& buttons, SHORT escape,
                                                 std::function<void()> finished) {
    try {
        auto impl = std::make_unique<Impl>();
        impl->escape = escape;
        impl->onFinished = std::move(finished);
        QWidget* parent = TopLevelWidgetOf(owner);
        auto* box = new QMessageBox(parent);
        impl->Watch(box);
        box->setTextFormat(Qt::PlainText);
        box->setText(FromUtf8(text));
        box->setWindowTitle(FromUtf8(caption));
        box->setIcon(QtIcon(icon));
        // The label is found by Qt's internal object name; if there is no such child, the box
        // simply goes without the accessible name.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setAccessibleName(IconName(icon));
        // Has to follow setWindowTitle(), because it measures the title already set.
        KeepCaptionWhole(box);
        for (SHORT id : buttons) {
            QMessageBox::StandardButton standard = StandardButtonFor(id);
            if (standard == QMessageBox::NoButton)
                continue;
            QAbstractButton* button = box->addButton(standard);
            impl->buttons.emplace_back(button, id);
            if (id == escape)
                box->setEscapeButton(button);
        }
        if (!impl->buttons.empty()) {
            box->setDefaultButton(static_cast<QPushButton*>(impl->buttons.front().first));
        }
        Impl* state = impl.get();
        QObject::connect(box, &QMessageBox::buttonClicked, box, [state](QAbstractButton* b) {
            for (const auto& [button, id] : state->buttons) {
                if (button == b)
                    state->result = id;
            }
        });
        // The code passed by the signal is Qt's own, not one of the caller's ids, so it is
        // ignored.
        QObject::connect(box, &QDialog::finished, box, [state](int) { state->Finish(); });
        if (parent) {
            box->open();
        } else {
            // Without a parent there is no window to be modal over, so the box blocks the whole
            // application instead. The modality must be set before show() to take effect.
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
        }
        box->activateWindow();
        return std::unique_ptr<QtMessageBox>(new QtMessageBox(std::move(impl)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool QtMessageBox::Finished() const {
    return impl_->Finished();
}

// With Yes and No buttons and IDNO as escape, clicking Yes gives IDYES, closing the box without a
// click gives IDNO, and a box still open gives 0.
SHORT QtMessageBox::Result() const {
    if (impl_->result != 0)
        return impl_->result;
    return Finished() ? impl_->escape : 0;
}

bool QtMessageBox::Press(SHORT id) {
    if (!impl_->Open())
        return false;
    for (const auto& [button, answer] : impl_->buttons) {
        if (answer == id) {
            // A real click, so the answer is recorded by the same handler as the user's. The
            // closing signals can run inside this call, which is why the loop is left straight
            // after it.
            button->click();
            return true;
        }
    }
    return false;
}

void QtMessageBox::Dismiss() {
    if (!impl_->Open())
        return;
    // When no button carries the escape id, the box is closed directly. With only an OK button and
    // IDCANCEL as escape, Press() returns false, done(0) closes the box with no click stored, and
    // Result() gives IDCANCEL.
    if (!Press(impl_->escape))
        impl_->dialog->done(0);
}

}  // namespace qtbackend
