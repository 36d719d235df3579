/*
 * Builds the QLineEdit behind an edit control and carries out editing steps on it for the window
 * system. NewEditControl sets the field up and connects textChanged, which passes each new text to
 * the host as UTF-8. The other functions look the field up from the window view and do nothing
 * when there is none. They leave the host's copy to that signal, so a new editing step needs no
 * update of its own.
 */
#include "platform/qt/qt_edit_control.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QLineEdit>

#include <new>

namespace qtbackend {

QLineEdit* NewEditControl(const user::WindowView& w, QWidget* parent) {
    auto* e = new QLineEdit(QString::fromUtf8(w.text.c_str()), parent);
    e->setFrame((w.style & WS_BORDER) != 0);
    // The low two bits of the style hold the alignment: 0 left, 1 centre, 2 right. A value of 3
    // matches neither test and falls to left.
    const DWORD align = w.style & 3u;
    e->setAlignment(align == ES_RIGHT    ? Qt::AlignRight | Qt::AlignVCenter
                    : align == ES_CENTER ? Qt::AlignHCenter | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAcceptDrops(false);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    // Whatever changes the text (typing, the editing calls, SetWindowText),
    // the window keeps a copy.
    const HWND h = w.handle;
    // Connected after the constructor has set the initial text, so that text is not reported back.
    // The lambda copies the handle because the view `w` may not outlive this call, and it catches
    // bad_alloc because exceptions must not pass through Qt's signal delivery.
    QObject::connect(e, &QLineEdit::textChanged, e, [h](const QString& t) {
        try {
            TheHost().OnNativeEditText(h, ToUtf8(t));
        } catch (const std::bad_alloc&) {
        }
    });
    return e;
}

void EditInsert(const user::WindowView& w, const std::string& text) {
    Native* n = NativeOf(w);
    if (!n || !n->edit)
        return;
    // insert() replaces selected text, if there is any, and leaves the cursor after the new text.
    n->edit->insert(QString::fromUtf8(text.c_str()));
}

// Shift extends the selection for the four movement keys and has no effect on the two deleting
// ones.
void EditKey(const user::WindowView& w, WORD virtualKey, bool shift) {
    Native* n = NativeOf(w);
    if (!n || !n->edit)
        return;
    QLineEdit* e = n->edit;
    switch (virtualKey) {
        case VK_BACK:
            e->backspace();
            break;
        case VK_DELETE:
            e->del();
            break;
        case VK_LEFT:
            e->cursorBackward(shift, 1);
            break;
        case VK_RIGHT:
            e->cursorForward(shift, 1);
            break;
        case VK_HOME:
            e->home(shift);
            break;
        case VK_END:
            e->end(shift);
            break;
        default:
            break;
    }
}

void EditSelectAll(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (n && n->edit)
        n->edit->selectAll();
}

void EditDo(const user::WindowView& w, EditCommand command) {
    Native* n = NativeOf(w);
    if (!n || !n->edit)
        return;
    QLineEdit* e = n->edit;
    switch (command) {
        case EditCommand::Copy:
            e->copy();
            break;
        case EditCommand::Cut:
            e->cut();
            break;
        case EditCommand::Undo:
            e->undo();
            break;
    }
}

void EditPaste(const user::WindowView& w, const std::string& text) {
    Native* n = NativeOf(w);
    // Empty text still goes in when something is selected, which deletes the selection; with no
    // selection there is nothing to do.
    if (n && n->edit && (!text.empty() || n->edit->hasSelectedText()))
        n->edit->insert(QString::fromUtf8(text.c_str()));
}

void EditClick(const user::WindowView& w, int x, int y) {
    Native* n = NativeOf(w);
    // The point is in the field's own coordinates; setting the cursor also drops a selection.
    if (n && n->edit)
        n->edit->setCursorPosition(n->edit->cursorPositionAt(QPoint(x, y)));
}

}  // namespace qtbackend
