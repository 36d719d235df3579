// Menu bars and popups as QMenuBar and QMenu. The key column after "\t" is
// shown by QMenu without registering a shortcut, so no key is taken.
#include "platform/qt/qt_accessibility.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace qtbackend {

namespace {

// Either flag, MF_GRAYED or MF_DISABLED, disables the action. It is checkable only while its item
// is checked, so choosing an unchecked item cannot make Qt tick it on its own.
void ApplyAction(QAction* a, const user::MenuItem& item) {
    a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    const bool checked = (item.flags & MF_CHECKED) != 0;
    a->setCheckable(checked);
    a->setChecked(checked);
}

// Adds exactly one action per item, separators included, and calls itself for nested popups.
// ApplyMenuStates relies on this: action i of the widget belongs to item i of the menu. The target
// is a bar or a popup, so one of the two casts is null.
void Fill(QWidget* target, const user::MenuView& menu) {
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* popup = qobject_cast<QMenu*>(target);
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const user::MenuItem& item = menu.items[i];
        const int position = static_cast<int>(i);
        const QString text = QString::fromUtf8(item.text.c_str());
        QAction* action = nullptr;
        if (item.flags & MF_SEPARATOR) {
            action = bar ? bar->addSeparator() : popup->addSeparator();
        } else if ((item.flags & MF_POPUP) && LookupMenu(item.popup)) {
            const user::MenuView* sub = LookupMenu(item.popup);
            QMenu* m = bar ? bar->addMenu(text) : popup->addMenu(text);
            // Lets ApplyMenuStates find the popup's widget later from the menu's view alone.
            sub->native = m;
            // The connection outlives this call, so it captures the handle and not the view.
            const HMENU handle = sub->handle;
            MarkPopup(m, handle);
            QObject::connect(m, &QMenu::aboutToShow, m,
                             [handle] { TheHost().OnMenuAboutToShow(handle); });
            Fill(m, *sub);
            action = m->menuAction();
        } else {
            action = bar ? bar->addAction(text) : popup->addAction(text);
            const HMENU handle = menu.handle;
            // The position counts separators: in a menu of Open, separator, Exit, choosing Exit
            // reports 2.
            QObject::connect(action, &QAction::triggered, action,
                             [handle, position] { TheHost().OnMenuChosen(handle, position); });
        }
        MarkMenuItem(action);
        ApplyAction(action, item);
    }
}

// Clears the widget pointers of the menu and of the popups nested in it, so that none left from a
// deleted bar is taken for a live widget before Fill sets new ones.
void ForgetNatives(const user::MenuView& menu) {
    menu.native = nullptr;
    for (const user::MenuItem& item : menu.items) {
        if (const user::MenuView* sub = LookupMenu(item.popup))
            ForgetNatives(*sub);
    }
}

}  // namespace

int MenuBarHeight(const user::WindowView& w) {
    const auto* n = static_cast<const Native*>(w.native);
    if (!n || !n->menuBar)
        return 0;
    // The height depends on the width, which is taken as at least 1; a result of 0 or less falls
    // back to the size hint.
    const int h = n->menuBar->heightForWidth(std::max(w.width, 1));
    return h > 0 ? h : n->menuBar->sizeHint().height();
}

void ApplyMenuBar(const user::WindowView& w) {
    auto* n = static_cast<Native*>(w.native);
    if (!n || !n->frame)
        return;
    if (n->menuBar) {
        // The popups made by addMenu are children of the bar and go with it. The pointer is
        // cleared at once because the function may return below without making a new bar.
        delete n->menuBar;
        n->menuBar = nullptr;
    }
    const user::MenuView* menu = LookupMenu(w.menu);
    if (!menu)
        return;
    ForgetNatives(*menu);
    n->menuBar = new QMenuBar(n->frame);
    // Keeps the bar a widget inside the frame, where MenuBarHeight can measure it, instead of
    // handing it to the desktop's global menu bar.
    n->menuBar->setNativeMenuBar(false);
    menu->native = n->menuBar;
    Fill(n->menuBar, *menu);
    // A child added to a window already on screen stays hidden until it is shown.
    n->menuBar->show();
}

void ApplyMenuStates(const user::MenuView& menu) {
    auto* widget = static_cast<QWidget*>(menu.native);
    if (!widget)
        return;
    // Pairs actions and items by index and stops at the shorter list; only the enabled and checked
    // states are renewed, not the texts.
    const QList<QAction*> actions = widget->actions();
    for (std::size_t i = 0; i < menu.items.size() && i < static_cast<std::size_t>(actions.size());
         ++i) {
        ApplyAction(actions[static_cast<qsizetype>(i)], menu.items[i]);
    }
}

void OpenMenuBarPopup(const user::WindowView& w, int index) {
    auto* n = static_cast<Native*>(w.native);
    if (!n || !n->menuBar)
        return;
    const QList<QAction*> actions = n->menuBar->actions();
    if (index < 0 || index >= actions.size())
        return;
    // Making a title's action active also opens its popup.
    n->menuBar->setActiveAction(actions[index]);
}

void HighlightMenuBar(const user::WindowView& w) {
    auto* n = static_cast<Native*>(w.native);
    if (!n || !n->menuBar || !n->frame)
        return;
    // Qt's menu bar takes the keyboard when it has seen Alt go down alone and
    // come up again: it is shown that, through its own filter of the window.
    // The state given is the one before each event (a key event of Alt reads
    // back with Alt toggled).
    QObject* bar = n->menuBar;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    bar->eventFilter(n->frame, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    bar->eventFilter(n->frame, &release);
}

}  // namespace qtbackend
