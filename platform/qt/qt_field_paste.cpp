#include "platform/qt/qt_field_paste.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <new>

namespace qtbackend {

namespace {

// The field of Qt's own that `object` is or edits through (a spin box's),
// when it takes text; null for a window's control and everything else.
QLineEdit* OwnField(QObject* object) {
    if (!object->isWidgetType() || WindowOfWidget(object, true))
        return nullptr;
    auto* field = qobject_cast<QLineEdit*>(object);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) {
        if (spin->isReadOnly())
            return nullptr;
        field = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    }
    return field && !field->isReadOnly() ? field : nullptr;
}

// As QLineEdit's own paste, with the text the window system waited for.
// Windows paint during the wait and what has been closed is deleted then,
// a menu whose item asked for the paste among them: the paste runs once
// the event that asked for it has been handled, from the event loop.
void Paste(QLineEdit* field) {
    QPointer<QLineEdit> alive(field);
    try {
        const QString text = QString::fromUtf8(TheHost().ClipboardTextLine().c_str());
        // The field may have gone while the windows painted.
        if (alive && !alive->isReadOnly() && (!text.isEmpty() || alive->hasSelectedText()))
            alive->insert(text);
    } catch (const std::bad_alloc&) {
    }
}

void PasteLater(QLineEdit* field) {
    // The field is the call's context: nothing runs once it is gone.
    QTimer::singleShot(0, field, [field] { Paste(field); });
}

QString Item(const char* text, QKeySequence::StandardKey key) {
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    QString item = QString::fromUtf8(text);
    if (!shortcut.isEmpty())
        item += QLatin1Char('\t') + shortcut;
    return item;
}

// The menu Qt gives a field, without its look at the clipboard: Paste is
// offered when text is known to be there now.
void ShowMenu(QLineEdit* field, const QPoint& at) {
    auto* menu = new QMenu(field);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !field->isReadOnly();
    const bool selected = field->hasSelectedText();
    const bool hidden = field->echoMode() != QLineEdit::Normal;
    menu->addAction(Item("&Undo", QKeySequence::Undo), field, &QLineEdit::undo)
        ->setEnabled(field->isUndoAvailable());
    menu->addAction(Item("&Redo", QKeySequence::Redo), field, &QLineEdit::redo)
        ->setEnabled(field->isRedoAvailable());
    menu->addSeparator();
    menu->addAction(Item("Cu&t", QKeySequence::Cut), field, &QLineEdit::cut)
        ->setEnabled(editable && selected && !hidden);
    menu->addAction(Item("&Copy", QKeySequence::Copy), field, &QLineEdit::copy)
        ->setEnabled(selected && !hidden);
    menu->addAction(Item("&Paste", QKeySequence::Paste), field, [field] { PasteLater(field); })
        ->setEnabled(editable && TheHost().ClipboardOffersText());
    menu->addAction(QStringLiteral("Delete"), field, &QLineEdit::del)
        ->setEnabled(editable && selected);
    menu->addSeparator();
    menu->addAction(Item("Select All", QKeySequence::SelectAll), field, &QLineEdit::selectAll)
        ->setEnabled(!field->text().isEmpty());
    menu->popup(at);
}

class FieldPasteFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                    return false;
                QLineEdit* field = OwnField(object);
                if (!field)
                    return false;
                PasteLater(field);
                return true;
            }
            case QEvent::ContextMenu: {
                QLineEdit* field = OwnField(object);
                if (!field)
                    return false;
                try {
                    ShowMenu(field, static_cast<QContextMenuEvent*>(event)->globalPos());
                } catch (const std::bad_alloc&) {
                }
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // The X selection would be read through Qt: the middle button
                // pastes nothing, as in the window system's own fields.
                return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
                       OwnField(object);
            default:
                return false;
        }
    }
};

}  // namespace

void InstallFieldPaste(QObject* application) {
    application->installEventFilter(new FieldPasteFilter(application));
}

}  // namespace qtbackend
