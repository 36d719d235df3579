// The accessible interfaces of text: one-line fields, and the help's
// read-only document.
#pragma once

class QAccessibleInterface;
class QWidget;

namespace qtbackend {

// A line edit read whole: its text attributes cover the whole text, so that a
// screen reader that reads by attribute runs hears every character.
QAccessibleInterface* NewEditAccessible(QWidget* lineEdit);
// A read-only text browser read as a document: by layout lines, a table's
// row as one line, headings told apart by their attributes, and no frame
// markers in the text.
QAccessibleInterface* NewDocumentAccessible(QWidget* textBrowser);

}  // namespace qtbackend
