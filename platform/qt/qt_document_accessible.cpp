/*
 * Presents a QTextEdit to screen readers as a read-only document with readable text, lines, caret
 * and selection. Offsets are positions in the QTextDocument, and the caret and selection are those
 * of the widget's own text cursor. Requests for a line go through Line, which finds its span, and
 * then text(), which reads it; other boundaries are left to Qt's QAccessibleTextInterface.
 * NewDocumentAccessible is the way in.
 */
#include "platform/qt/qt_text_accessibles.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace qtbackend {

namespace {

// The text of a document as a screen reader is given it: the marks that
// begin and end frames (tables) and the block separators are line breaks.
QChar Spoken(QChar c) {
    // Exchanges one character for one, so an offset in the spoken text is also a position in the
    // document.
    switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:  // beginning of a frame
        case 0xFDD1:  // end of a frame
            return QLatin1Char('\n');
        default:
            return c;
    }
}

class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit DocumentAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Document) {}

    // The cast is unchecked: the widget given to the constructor must be a QTextEdit or derive
    // from it.
    QTextEdit* Edit() const { return static_cast<QTextEdit*>(widget()); }
    QTextDocument* Document() const { return Edit()->document(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString own = QAccessibleWidget::text(t);
            return own.isEmpty() ? widget()->window()->windowTitle() : own;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast moves the pointer to the second base class; a bare `this` passed as void* would
        // point at the QAccessibleWidget part.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A text cursor holds one selection, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // One run a block: a heading reads bold and larger than the paragraphs.
    QString attributes(int offset, int* start, int* end) const override {
        const QTextBlock block = Document()->findBlock(offset);
        // An offset outside the text gives an empty run at that offset and no attributes.
        if (offset < 0 || offset >= characterCount() || !block.isValid()) {
            *start = *end = offset;
            return QString();
        }
        *start = block.position();
        *end = std::min(block.position() + block.length(), characterCount());
        const int level = block.blockFormat().headingLevel();
        QFont font = Document()->defaultFont();
        // An empty block has no fragment to ask and keeps the default font. Otherwise the first
        // fragment speaks for the whole block, with the default font filling in what it leaves
        // unset.
        if (block.begin() != block.end())
            font = block.begin().fragment().charFormat().font().resolve(font);
        // The sizes Qt gives the six heading levels of HTML, from h1.
        static constexpr double kScale[] = {2.0, 1.5, 1.2, 1.0, 0.8, 0.7};
        // Level 0 is an ordinary paragraph and keeps its size. With a 10 pt font, an h1 takes
        // kScale[0], 2.0, and reads as font-weight:bold;font-size:20pt.
        const double size = font.pointSizeF() * (level >= 1 && level <= 6 ? kScale[level - 1] : 1.0);
        const bool bold = level > 0 || font.bold();
        return QStringLiteral("font-weight:%1;font-size:%2pt")
            .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"))
            .arg(size, 0, 'f', 0);
    }
    int cursorPosition() const override { return Edit()->textCursor().position(); }
    QRect characterRect(int offset) const override {
        QTextCursor c(Document());
        // Clamped because QTextCursor refuses a position outside the document and would stay at 0.
        c.setPosition(std::clamp(offset, 0, characterCount()));
        const QRect local = Edit()->cursorRect(c);
        // cursorRect is relative to the viewport, so the viewport, not the edit widget around it,
        // maps it to the screen.
        return QRect(Edit()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorForPosition(Edit()->viewport()->mapFromGlobal(point)).position();
    }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        const QTextCursor c = Edit()->textCursor();
        // Start is the lower position whichever way the selection was made; another index, or no
        // selection, reports 0 and 0.
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    QString text(int start, int end) const override {
        // Both ends are cut to the text, and a range that is then empty or reversed gives an empty
        // string.
        start = std::max(start, 0);
        end = std::min(end, characterCount());
        QString out;
        for (int i = start; i < end; ++i)
            out += Spoken(Document()->characterAt(i));
        return out;
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        int s = 0, e = 0;
        Line(offset, &s, &e);
        // The character before this line's start belongs to the line above. In "ab", break, "cd",
        // offset 4 lies in 3 to 5, so position 2 is looked up and gives 0 to 3, "ab" with its
        // break.
        return s > 0 ? LineText(s - 1, start, end) : Empty(start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        int s = 0, e = 0;
        Line(offset, &s, &e);
        // The end of a line is the start of the next: in the same text, offset 1 lies in 0 to 3,
        // and looking up 3 gives "cd". At the end of the text there is no next line.
        return e < characterCount() ? LineText(e, start, end) : Empty(start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        return LineText(offset, start, end);
    }
    void removeSelection(int index) override {
        if (index != 0)
            return;
        QTextCursor c = Edit()->textCursor();
        c.clearSelection();
        Edit()->setTextCursor(c);
    }
    void setCursorPosition(int position) override {
        QTextCursor c = Edit()->textCursor();
        c.setPosition(std::clamp(position, 0, characterCount()));
        Edit()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0)
            return;
        QTextCursor c = Edit()->textCursor();
        // The first move sets anchor and caret together, the second moves the caret alone. A start
        // beyond the end is therefore kept as a backward selection.
        c.setPosition(std::clamp(start, 0, characterCount()));
        c.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        Edit()->setTextCursor(c);
    }
    // QTextDocument also counts the separator that closes its last block, so an empty document
    // reports 1 and comes out as 0 here.
    int characterCount() const override { return std::max(Document()->characterCount() - 1, 0); }
    void scrollToSubstring(int start, int) override {
        QTextCursor c(Document());
        c.setPosition(std::clamp(start, 0, characterCount()));
        // ensureCursorVisible scrolls to the widget's own cursor, so that cursor has to be moved
        // first.
        Edit()->setTextCursor(c);
        Edit()->ensureCursorVisible();
    }

  private:
    // Both offsets at -1 tell the caller that there is no such line, unlike an empty span at a
    // real position.
    static QString Empty(int* start, int* end) {
        *start = *end = -1;
        return QString();
    }

    // The line at `offset`, with its line break: a line of the layout, or a
    // whole row of a table, whose cells stand side by side.
    void Line(int offset, int* start, int* end) const {
        const int count = characterCount();
        // A caret behind the last character, at `count`, is taken to the last character so that it
        // still finds the last line.
        offset = std::clamp(offset, 0, std::max(count - 1, 0));
        QTextCursor c(Document());
        c.setPosition(offset);
        if (const QTextTable* table = c.currentTable()) {
            const QTextTableCell cell = table->cellAt(offset);
            if (cell.isValid()) {
                const QTextTableCell first = table->cellAt(cell.row(), 0);
                // In a table of three columns the row runs from the start of cell 0 to the end of
                // cell 2. The + 1 takes in the mark after that cell, which Spoken turns into the
                // line break.
                const QTextTableCell last = table->cellAt(cell.row(), table->columns() - 1);
                *start = first.firstPosition();
                *end = std::min(last.lastPosition() + 1, count);
                return;
            }
        }
        const QTextBlock block = Document()->findBlock(offset);
        *start = block.position();
        *end = std::min(block.position() + block.length(), count);
        // A block with no layout, or with one line, is itself the line, and the span set above
        // stands.
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() <= 1)
            return;
        const QTextLine line = layout->lineForTextPosition(offset - block.position());
        if (!line.isValid())
            return;
        *start = block.position() + line.textStart();
        // Only the last line keeps the block's end and so its separator. A block at 100 of length
        // 61, wrapped after 40 characters, gives 100 to 140 for offset 110 and 140 to 161 for
        // offset 150.
        const bool lastLine = line.lineNumber() == layout->lineCount() - 1;
        if (!lastLine)
            *end = block.position() + line.textStart() + line.textLength();
    }

    QString LineText(int offset, int* start, int* end) const {
        // Tested before Line, which would report 0 to 0 for an empty document instead of the -1
        // pair.
        if (characterCount() == 0)
            return Empty(start, end);
        Line(offset, start, end);
        return text(*start, *end);
    }
};

}  // namespace

QAccessibleInterface* NewDocumentAccessible(QWidget* textBrowser) {
    return new DocumentAccessible(textBrowser);
}

}  // namespace qtbackend
