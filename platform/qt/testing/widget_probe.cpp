/*
 * Reads back what live Qt widgets show, and presses a few of them, so that tests check the widgets
 * themselves and not the window system's own records. Some functions start from Qt's
 * application-wide state: the active window, the focus widget or the active modal widget. The
 * others start from a window handle, which LookupWindow leads to a Native record and from there to
 * a widget or its accessibility interface. No state is kept between calls, so an answer describes
 * the moment of the call. A missing window or widget is reported by the return value (-1, false,
 * 0, null or an empty string).
 */
#include "platform/qt/testing/widget_probe.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QWidget>

namespace qtbackend::testing {

int HighlightedMenuTitle() {
    QWidget* window = QApplication::activeWindow();
    auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar || !bar->activeAction())
        return -1;
    // The index counts all actions of the bar, so a hidden title still shifts those after it.
    return static_cast<int>(bar->actions().indexOf(bar->activeAction()));
}

int MenuTitlesOutOfSight() {
    QWidget* window = QApplication::activeWindow();
    auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return -1;
    // Qt gives this object name to the button it shows when the titles do not fit. If the name
    // does not match, the whole bar counts as room for titles.
    const auto* extension = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    // QRect takes both corners as inclusive, hence the -1: with the button at x = 200 the room for
    // titles is columns 0 to 199.
    const QRect shown =
        extension && extension->isVisible()
            ? QRect(bar->rect().topLeft(), QPoint(extension->x() - 1, bar->height()))
            : bar->rect();
    int hidden = 0;
    for (QAction* action : bar->actions()) {
        // The whole title must lie inside, so one that is cut in part counts as hidden. A null
        // geometry is contained in nothing and counts too.
        if (!shown.contains(bar->actionGeometry(action)))
            ++hidden;
    }
    return hidden;
}

bool ActiveWindow(ActiveWindowInfo* info) {
    const QWidget* window = QApplication::activeWindow();
    // On false, info keeps whatever it held before.
    if (!window)
        return false;
    QFont bold = window->font();
    bold.setBold(true);
    const QRect outer = window->frameGeometry();
    info->title = window->windowTitle().toStdString();
    info->x = outer.x();
    info->y = outer.y();
    info->width = outer.width();
    info->height = outer.height();
    // Negative when the title is too long: a window 300 wide with a title 340 wide in bold gives
    // -40.
    info->titleRoom = outer.width() - QFontMetrics(bold).horizontalAdvance(window->windowTitle());
    return true;
}

HWND QtFocusWindow() {
    return WindowOfWidget(QApplication::focusWidget(), true);
}

bool FocusCueShown() {
    QWidget* focus = QApplication::focusWidget();
    // Qt sets this attribute on the top-level window and not on the focused widget, hence the step
    // through window().
    return focus && focus->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

std::uint32_t ShownPixel(HWND window, int x, int y) {
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    // A control's own widget goes before the client area; x and y are relative to whichever is
    // picked.
    QWidget* widget = n ? (n->control ? n->control : n->client) : nullptr;
    if (!widget)
        return 0;
    // grab() makes the widget paint itself into a pixmap, so other windows lying over it do not
    // change the result.
    const QImage shown = widget->grab(QRect(x, y, 1, 1)).toImage();
    // Drops the alpha byte: 0xFFC0C0C0 becomes 0xC0C0C0. A result of 0 can mean black as well as
    // no widget or no image.
    return shown.isNull() ? 0 : static_cast<std::uint32_t>(shown.pixel(0, 0)) & 0xFFFFFFu;
}

std::string FocusedFieldText() {
    QWidget* focus = QApplication::focusWidget();
    auto* field = qobject_cast<QLineEdit*>(focus);
    // A spin box can hold the focus itself while its text lives in a child line edit, so the
    // search goes one step down.
    if (!field && qobject_cast<QAbstractSpinBox*>(focus))
        field = focus->findChild<QLineEdit*>();
    return field ? field->text().toStdString() : std::string();
}

int CutFileDialogColumns() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // This is the object name of the detail view in Qt's own file dialog. Without a view of that
    // name the answer is -1, even when a file dialog is active.
    auto* tree = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (!tree)
        return -1;
    const QHeaderView* header = tree->header();
    const QAbstractItemView* view = tree;  // the hint is public there
    int cut = 0;
    for (int column = 0; column < header->count(); ++column) {
        // The position already includes horizontal scrolling. A column at 300 that is 120 wide
        // ends at 420, so in a viewport 400 wide it is cut even when its contents fit.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        if (tree->columnWidth(column) < view->sizeHintForColumn(column) ||
            right > tree->viewport()->width()) {
            ++cut;
        }
    }
    return cut;
}

namespace {

// The strings reach tests through the role, the parent and the top-level list, so changing one
// changes all three.
std::string RoleName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
            return "push button";
        case QAccessible::RadioButton:
            return "radio button";
        case QAccessible::CheckBox:
            return "check box";
        case QAccessible::EditableText:
            return "text";
        case QAccessible::StaticText:
            return "label";
        case QAccessible::Canvas:
            return "canvas";
        case QAccessible::Window:
            return "frame";
        case QAccessible::Dialog:
            return "dialog";
        case QAccessible::Client:
            return "filler";
        case QAccessible::Grouping:
            return "panel";
        case QAccessible::ScrollBar:
            return "scroll bar";
        case QAccessible::List:
            return "list";
        case QAccessible::ListItem:
            return "list item";
        case QAccessible::ProgressBar:
            return "progress bar";
        case QAccessible::Document:
            return "document frame";
        default:
            // An unlisted role keeps its number, so that two such roles still read differently.
            return "role " + std::to_string(static_cast<int>(role));
    }
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it. Null when the
// handle has no native record or the widget no interface.
QAccessibleInterface* InterfaceOf(HWND window) {
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    if (!n)
        return nullptr;
    QWidget* widget = n->control;
    // The frame speaks only for a real top-level window; a frame embedded in another widget gives
    // way to the client area.
    if (!widget)
        widget = n->frame && n->frame->isWindow() ? static_cast<QWidget*>(n->frame) : n->client;
    return QAccessible::queryAccessibleInterface(widget);
}

}  // namespace

std::string ShownLabelText(HWND window) {
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    return n && n->label ? n->label->text().toStdString() : std::string();
}

bool DescribeAccessible(HWND window, AccessibleInfo* info) {
    QAccessibleInterface* a = InterfaceOf(window);
    if (!a)
        return false;
    info->role = RoleName(a->role());
    info->name = a->text(QAccessible::Name).toStdString();
    info->description = a->text(QAccessible::Description).toStdString();
    // Cleared first because info may be reused and the loop below may not run. With several labels
    // the last one stays.
    info->label.clear();
    for (const auto& [other, relation] : a->relations(QAccessible::Label))
        info->label = other->text(QAccessible::Name).toStdString();
    // The key as the AT-SPI bridge reads it: the first action's, else the
    // accelerator text.
    QString key;
    if (QAccessibleActionInterface* actions = a->actionInterface()) {
        const QStringList names = actions->actionNames();
        // Several bindings are joined in their order: "Alt+S" and "Return" read "Alt+S;Return".
        if (!names.isEmpty())
            key = actions->keyBindingsForAction(names.first()).join(QLatin1Char(';'));
    }
    if (key.isEmpty())
        key = a->text(QAccessible::Accelerator);
    info->key = key.toStdString();
    info->checked = a->state().checked;
    const QAccessibleInterface* parent = a->parent();
    info->parent = parent ? RoleName(parent->role()) + " " +
                                parent->text(QAccessible::Name).toStdString()
                          : std::string();
    info->children.clear();
    info->selectedChild = -1;
    info->focusedChild = -1;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* child = a->child(i);
        // A missing child still takes an empty entry, so that selectedChild and focusedChild stay
        // valid indexes into children. When several children read as selected, the last one wins.
        info->children.push_back(child ? child->text(QAccessible::Name).toStdString() : "");
        if (child && child->state().selected)
            info->selectedChild = i;
        if (child && child->state().focused)
            info->focusedChild = i;
    }
    const QAccessibleTextInterface* text = a->textInterface();
    info->text = text ? text->text(0, text->characterCount()).toStdString() : std::string();
    const QAccessibleValueInterface* value = a->valueInterface();
    info->value = value ? value->currentValue().toString().toStdString() : std::string();
    return true;
}

std::vector<std::string> AccessibleTopLevels() {
    std::vector<std::string> out;
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i) {
        if (QAccessibleInterface* w = app->child(i))
            out.push_back(RoleName(w->role()) + " " + w->text(QAccessible::Name).toStdString());
    }
    return out;
}

bool DoAccessibleAction(HWND window, const std::string& action) {
    QAccessibleInterface* a = InterfaceOf(window);
    QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
    const QString name = QString::fromStdString(action);
    // doAction() returns nothing, so the name is checked first; otherwise an unknown action would
    // pass unnoticed.
    if (!actions || !actions->actionNames().contains(name))
        return false;
    actions->doAction(name);
    return true;
}

bool PressMenuItem(const std::string& name) {
    QWidget* window = QApplication::activeWindow();
    auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return false;
    for (QAction* title : bar->actions()) {
        const QMenu* popup = title->menu();
        // A title without a popup gives an empty list. Items of nested popups are not searched.
        for (QAction* item : popup ? popup->actions() : QList<QAction*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
            // The name must match exactly, and the first match in menu order is pressed. Items
            // without an accessible interface or actions are passed over.
            if (!a || a->text(QAccessible::Name).toStdString() != name || !a->actionInterface())
                continue;
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}

}  // namespace qtbackend::testing
