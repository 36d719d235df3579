/*
 * Presents a QLineEdit to assistive tools as editable text, answering from the live widget and
 * keeping no copy of its content. The class joins Qt's widget accessibility with the text and
 * editable-text interfaces, which callers reach through interface_cast. Reads of the content pass
 * through a check of the echo mode, so a field that masks its input gives out no text. Edits from
 * outside all end in QLineEdit::setText, behind a read-only check, so the widget's textChanged
 * signal fires for them as for typing.
 */
#include "platform/qt/qt_text_accessibles.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace qtbackend {

namespace {

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
  public:
    explicit EditAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

    // Unchecked cast: the widget handed to NewEditAccessible must really be a QLineEdit.
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
    // Any echo mode but Normal counts as hidden, including the one that shows characters only
    // while they are being edited.
    bool Hidden() const { return Edit()->echoMode() != QLineEdit::Normal; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Hidden() ? QString() : Edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // QLineEdit::setText also works on a read-only field, so the refusal has to be made here.
        if (!Edit()->isReadOnly())
            Edit()->setText(text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = Edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.selectableText = true;
        s.passwordEdit = Hidden();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The result travels as void*, so each cast must first select the right base: with several
        // bases their addresses inside the object differ, and returning plain `this` would give
        // callers the wrong one.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Text
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    QString attributes(int offset, int* start, int* end) const override {
        // One run of no particular attributes over the whole text.
        const int count = characterCount();
        // An offset equal to the count is accepted, since the cursor can stand behind the last
        // character.
        if (offset < 0 || offset > count) {
            *start = *end = offset;
            return QString();
        }
        *start = 0;
        *end = count;
        return QString();
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    QRect characterRect(int offset) const override {
        // The text as drawn: for a masked field the widths are those of the mask characters, and
        // with nothing echoed no offset has a rectangle.
        const QString t = Edit()->displayText();
        if (offset < 0 || offset >= t.size())
            return QRect();
        const QFontMetrics fm(Edit()->font());
        const QRect inside = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
        // Where the field's own caret would stand, moved by the glyphs before.
        const int caretX = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
        // Measuring from the caret takes in alignment and horizontal scrolling. With the cursor at
        // 5 and offset 2, x is the caret's x plus the width of the first two characters minus that
        // of the first five, so it lies left of the caret.
        const int x = caretX + fm.horizontalAdvance(t.left(offset)) -
                      fm.horizontalAdvance(t.left(Edit()->cursorPosition()));
        const QRect local(x, inside.y(), fm.horizontalAdvance(t.at(offset)), inside.height());
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    // The end is exclusive: four characters selected from position 3 give 3 and 7. Without a
    // selection, or for an index other than 0, both stay 0.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !Edit()->hasSelectedText())
            return;
        *start = Edit()->selectionStart();
        *end = *start + static_cast<int>(Edit()->selectedText().size());
    }
    QString text(int start, int end) const override {
        if (Hidden() || start < 0 || end < start)
            return QString();
        // mid() cuts an end beyond the text: 4 to 9 of "abcdef" gives "ef".
        return Edit()->text().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        // A masked field reports -1 for both bounds, meaning no such piece of text; the same holds
        // for the two methods below.
        if (Hidden()) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        if (Hidden()) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        if (Hidden()) {
            *start = *end = -1;
            return QString();
        }
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }
    void removeSelection(int index) override {
        if (index == 0)
            Edit()->deselect();
    }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    void setSelection(int index, int start, int end) override {
        // QLineEdit takes a start and a length, so 2 to 5 becomes start 2, length 3.
        if (index == 0)
            Edit()->setSelection(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
    void scrollToSubstring(int start, int end) override {
        // The field scrolls to keep its cursor in view. Going to the end first and the start last
        // leaves the start visible even when the whole range does not fit; the cursor stays there.
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }

    // Editable text
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Insertion and deletion come here too, as an empty range or an empty replacement. On
    // "abcdef", 1 to 3 with "X" gives "aXdef". Because the whole text is set anew, the cursor
    // moves to the end and the undo history is cleared.
    void replaceText(int start, int end, const QString& text) override {
        if (Edit()->isReadOnly() || start < 0 || end < start)
            return;
        QString t = Edit()->text();
        t.replace(start, end - start, text);
        Edit()->setText(t);
    }
};

}  // namespace

QAccessibleInterface* NewEditAccessible(QWidget* lineEdit) {
    return new EditAccessible(lineEdit);
}

}  // namespace qtbackend
