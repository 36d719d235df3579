/*
 * Tells assistive technology about the windows, controls and menu entries that Qt widgets stand
 * for. Qt calls Factory when it needs an accessible object; the classes then answer from the
 * WindowView behind their widget, looked up afresh per query, or from the QAction, so that answers
 * follow the present state. List entries have no widget of their own: WindowAccessible creates
 * them by index and registers them with Qt. The functions at the end work the other way and push
 * events when something has changed; Qt then comes back through the same classes for the new text
 * or state. InstallAccessibility must have run before Factory is consulted, and menu actions must
 * be marked before Factory takes them.
 */
#include "platform/qt/qt_accessibility.h"

#include "platform/gdi/surface.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_strings.h"
#include "platform/qt/qt_text_accessibles.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRgb>
#include <QVariant>

#include <cstdint>

namespace qtbackend {

namespace {

// Set by MarkMenuItem. Factory tests only that the property exists, so its value carries no
// meaning.
constexpr const char* kMenuItemProperty = "pixmend_menu_item";
// Holds a popup's HMENU as an integer, so that MenuItemAccessible::doAction can have the menu
// initialised without opening it.
constexpr const char* kPopupProperty = "pixmend_popup";
// The percentage last announced for a label, kept on the widget itself so that it goes away with
// it.
constexpr const char* kToldValueProperty = "pixmend_told_value";

// May be null, so callers check before use. The view is fetched again in each query and not stored
// in the accessible objects, which can outlive the window they speak for.
const user::WindowView* WindowOf(const QObject* widget) {
    return LookupWindow(WindowOfWidget(widget, false));
}

// An owner-drawn control that answers the list-box queries shows a list.
bool ShowsList(const user::WindowView* w) {
    // Callers pass the result of WindowOf unchecked, so OwnerDrawn, which is evaluated first, has
    // to answer false for null. An owner-drawn control without entries is no list and reads as a
    // button instead.
    return OwnerDrawn(w) && !w->items.empty();
}

// An index past the last child gives null, so callers may ask for `i + 1` without a check of their
// own.
const user::WindowView* StaticAt(const user::WindowView& parent, std::size_t i) {
    const user::WindowView* c =
        i < parent.children.size() ? LookupWindow(parent.children[i]) : nullptr;
    return c && c->kind == user::Kind::Static ? c : nullptr;
}

// A static text followed by one that reads "%" shows a percentage: it reads
// as a progress value, named by the static text before it on its line (in
// the dithering progress, "done: 12 %" is one value with its label).
// Returns that label, or null when `w` shows no percentage; `*percent`
// tells whether it does.
const user::WindowView* PercentLabel(const user::WindowView& w, bool* percent) {
    *percent = false;
    const user::WindowView* p = w.kind == user::Kind::Static ? LookupWindow(w.parent) : nullptr;
    if (!p)
        return nullptr;
    // Finds the position of `w` among its siblings. Should it not be there, `at` ends up equal to
    // the child count, `at + 1` is out of range and StaticAt gives null, so no percentage is
    // reported.
    std::size_t at = 0;
    while (at < p->children.size() && p->children[at] != w.handle)
        ++at;
    const user::WindowView* unit = StaticAt(*p, at + 1);
    // The unit must be the very next child in order, wherever it is placed on screen. SpokenText
    // trims it first, so " % " matches too.
    if (!unit || SpokenText(FromUtf8(unit->text)) != QLatin1String("%"))
        return nullptr;
    *percent = true;
    // The label is the nearest static that ends at or before the left edge of `w` and overlaps it
    // vertically. With `w` at x 60, candidates spanning 4 to 34 and 40 to 56 both qualify, and the
    // second wins because 40 > 4. Touching lines do not overlap: with `w` at y 10 and height 8, a
    // static at y 18 fails 18 < 18.
    const user::WindowView* best = nullptr;
    for (std::size_t i = 0; i < p->children.size(); ++i) {
        const user::WindowView* c = StaticAt(*p, i);
        const bool sameLine = c && c->y < w.y + w.height && w.y < c->y + c->height;
        if (c && c != &w && sameLine && c->x + c->width <= w.x && (!best || c->x > best->x))
            best = c;
    }
    return best;
}

// Statics that a percentage display speaks for: its label and its "%".
bool SpokenByPercent(const user::WindowView& w) {
    const user::WindowView* p = w.kind == user::Kind::Static ? LookupWindow(w.parent) : nullptr;
    if (!p)
        return false;
    // Asks of each sibling whether it is a percentage that has `w` as its label or its unit. For
    // the children "done:", "12", "%" the sibling "12" claims both others, while nothing claims
    // "12" itself, which therefore stays visible to the reader.
    for (std::size_t i = 0; i < p->children.size(); ++i) {
        const user::WindowView* c = StaticAt(*p, i);
        bool percent = false;
        const user::WindowView* label = c ? PercentLabel(*c, &percent) : nullptr;
        if (percent && (label == &w || StaticAt(*p, i + 1) == &w))
            return true;
    }
    return false;
}

// A static text control: a label, or a progress value where it shows a
// percentage.
class StaticAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit StaticAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    // Worked out per call, since the role depends on the neighbouring statics as well as on this
    // one. The StaticText given to the base constructor is not what callers see.
    QAccessible::Role role() const override {
        return Percent() ? QAccessible::ProgressBar : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            bool percent = false;
            const user::WindowView* w = WindowOf(widget());
            const user::WindowView* label = w ? PercentLabel(*w, &percent) : nullptr;
            // A percentage without a label gets an empty name rather than its own number, which is
            // already given as the value.
            if (percent)
                return label ? SpokenText(FromUtf8(label->text)) : QString();
            const QString own = widget()->accessibleName();
            // An accessible name set on the widget wins over its visible text. The cast to QLabel
            // relies on Factory creating this class only for StaticLabel widgets.
            return own.isEmpty() ? SpokenText(static_cast<QLabel*>(widget())->text()) : own;
        }
        if (t == QAccessible::Value && Percent())
            return currentValue().toString() + QStringLiteral(" %");
        return QAccessibleWidget::text(t);
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto rels = QAccessibleWidget::relations(match);
        QWidget* buddy = static_cast<QLabel*>(widget())->buddy();
        // The buddy is the control that this label stands for. It is added to what the base class
        // reports only when the caller's mask asks for this relation and Qt has an accessible
        // object for the buddy.
        if ((match & QAccessible::Labelled) && buddy) {
            if (QAccessibleInterface* b = QAccessible::queryAccessibleInterface(buddy))
                rels.append({b, QAccessible::Labelled});
        }
        return rels;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The value interface is handed out only while a percentage is shown; otherwise a plain
        // label would be offered to readers as something with a range from 0 to 100.
        if (t == QAccessible::ValueInterface && Percent())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Text that is not a number reads as 0, because toInt returns 0 on failure; a missing window
    // gives 0 as well.
    QVariant currentValue() const override {
        const user::WindowView* w = WindowOf(widget());
        return w ? QString::fromUtf8(w->text.c_str()).trimmed().toInt() : 0;
    }
    // The value is display only, so a request to change it is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

  private:
    bool Percent() const {
        bool percent = false;
        const user::WindowView* w = WindowOf(widget());
        if (w)
            PercentLabel(*w, &percent);
        return percent;
    }
};

class WindowAccessible;

// One entry of a control that shows a list, told by the text it answers.
class ItemAccessible : public QAccessibleInterface {
  public:
    // An entry is known by its position, not by its text: when the list's contents change, the
    // same object speaks for whatever now stands at `index`.
    ItemAccessible(QWidget* list, int index) : list_(list), index_(index) {}

    bool isValid() const override { return Live() != nullptr; }
    // There is no QObject behind an entry, so Qt cannot find it through one.
    // WindowAccessible::child registers it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QWidget* native = list_ ? list_->window() : nullptr;
        return native ? native->windowHandle() : nullptr;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const user::WindowView* w = Live();
        if (!w || t != QAccessible::Name)
            return QString();
        // The index is in range here because Live has just compared it with the same view's items.
        return FromUtf8(w->items[static_cast<std::size_t>(index_)]);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const user::WindowView* w = Live();
        // There may be fewer rectangles than entries. An entry without one has an empty rectangle
        // and so is not found by WindowAccessible::childAt.
        if (!w || static_cast<std::size_t>(index_) >= w->itemRects.size())
            return QRect();
        const RECT& r = w->itemRects[static_cast<std::size_t>(index_)];
        const QRect local(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (local.isEmpty())
            return QRect();
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const user::WindowView* w = Live();
        if (!w) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        if (!list_->isVisible())
            s.invisible = true;
        if (index_ == w->selectedItem) {
            s.selected = true;
            // Only the selected entry can have the focus, and only while the list widget holds the
            // keyboard focus.
            s.focused = list_->hasFocus();
        }
        if (!w->enabled)
            s.disabled = true;
        return s;
    }

  private:
    // The gate for every query about the entry: null once the widget is destroyed, the control no
    // longer shows a list, or the list has become too short. With 3 entries left, index 3 is dead
    // and index 2 still lives. A negative index would turn into a huge unsigned number and fail
    // the same comparison.
    const user::WindowView* Live() const {
        const user::WindowView* w = list_ ? WindowOf(list_) : nullptr;
        return ShowsList(w) && static_cast<std::size_t>(index_) < w->items.size() ? w : nullptr;
    }

    // Turns null by itself when Qt destroys the widget, which can happen while a reader still
    // holds this entry.
    QPointer<QWidget> list_;
    int index_;
};

// The colour an owner-drawn control shows where it was last clicked (in the
// palette editor, that of the cell just selected); empty before the first
// click, or when the control has shrunk since.
QString LastClickedColour(const user::WindowView& w) {
    if (!w.clicked || !w.surface || w.lastClick.x >= w.clientWidth ||
        w.lastClick.y >= w.clientHeight) {
        return QString();
    }
    // A rectangle of one pixel, right and bottom being exclusive: a click at (5, 7) gives 5, 7, 6,
    // 8. The sums are computed as int, hence the casts back to SHORT.
    const RECT pixel{w.lastClick.x, w.lastClick.y, static_cast<SHORT>(w.lastClick.x + 1),
                     static_cast<SHORT>(w.lastClick.y + 1)};
    std::uint32_t argb = 0;
    gdi::SurfaceToArgb(w.surface, pixel, &argb, 1);
    // The alpha byte is left out: 0xFFFF8000 reads as red 255, green 128, blue 0.
    return QStringLiteral("Last clicked colour: red %1, green %2, blue %3")
        .arg(qRed(argb))
        .arg(qGreen(argb))
        .arg(qBlue(argb));
}

// A frame (the outer widget of a window) and a client area, told by the
// window behind them: a top-level frame is a window or a dialog named by its
// title; the drawing area of a child window is a canvas named by its window
// text; an owner-drawn button is a button named by its text and described by
// the colour it shows where it was last clicked; the rest only hold others.
class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    // The entries belong to Qt's registry, not to this object's children, so they have to be
    // deleted by id here or they would outlive their list.
    ~WindowAccessible() override {
        for (const QAccessible::Id id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override {
        const user::WindowView* w = WindowOf(widget());
        if (!w)
            return QAccessible::Client;
        // Tested before the kind of control, since a frame and the client area inside it can both
        // lead to a window view. A frame that is not top-level stays a plain container, which
        // leaves the telling role to the client area.
        if (dynamic_cast<Frame*>(widget())) {
            if (!widget()->isWindow())
                return QAccessible::Client;
            return w->kind == user::Kind::Dialog ? QAccessible::Dialog : QAccessible::Window;
        }
        // Must come before the OwnerDrawn test: a control that shows a list is owner-drawn as well
        // and would otherwise be taken for a button.
        if (ShowsList(w))
            return QAccessible::List;
        if (OwnerDrawn(w))
            return QAccessible::Button;
        if ((w->style & WS_CHILD) && w->kind == user::Kind::Normal)
            return QAccessible::Canvas;
        return QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override {
        const user::WindowView* w = WindowOf(widget());
        if (t == QAccessible::Description && w) {
            if (ShowsList(w))
                return QString();
            if (OwnerDrawn(w))
                return LastClickedColour(*w);
            // With no description of its own, the window falls through to the base class, which
            // answers for the widget.
            if (!w->description.empty())
                return FromUtf8(w->description);
        }
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The name depends on the role, so the two must be changed together. Titles and canvas
        // names are passed on as they stand, while button and list texts go through SpokenText.
        switch (role()) {
            case QAccessible::Window:
            case QAccessible::Dialog:
            case QAccessible::Canvas:
                return w ? QString::fromUtf8(w->text.c_str()) : QString();
            case QAccessible::Button:
            case QAccessible::List:
                return w ? SpokenText(FromUtf8(w->text)) : QString();
            default:
                return QString();
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const user::WindowView* w = WindowOf(widget());
        if (OwnerDrawn(w))
            s.pressed = w->pressed;
        // A disabled top-level window keeps its Qt widget enabled (see
        // ApplyEnabled); it reads as disabled all the same.
        if (w && !w->enabled && widget()->isWindow())
            s.disabled = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first so that pressing comes ahead of what the base class offers. doAction handles
        // this name itself, under the same role test.
        if (role() == QAccessible::Button)
            names.prepend(pressAction());
        return names;
    }

    // The entries of a list, made when first asked for and kept while they
    // exist.
    int childCount() const override {
        // Counts the window's entries, not `items_`, which may hold fewer (not yet asked for) or
        // more (the list has shrunk).
        const user::WindowView* w = WindowOf(widget());
        return ShowsList(w) ? static_cast<int>(w->items.size())
                            : static_cast<int>(Shown().size());
    }
    QAccessibleInterface* child(int index) const override {
        const user::WindowView* w = WindowOf(widget());
        if (!ShowsList(w)) {
            const QList<QAccessibleInterface*> shown = Shown();
            return index >= 0 && index < shown.size() ? shown[index] : nullptr;
        }
        if (index < 0 || static_cast<std::size_t>(index) >= w->items.size())
            return nullptr;
        // Fills the gap up to `index`, so that a position in `items_` equals the entry's index:
        // asking for entry 3 first registers 0, 1, 2 and 3. Surplus objects are kept when the list
        // shrinks; they report themselves invalid until it grows again.
        while (items_.size() <= index) {
            auto* item = new ItemAccessible(widget(), static_cast<int>(items_.size()));
            items_.push_back(QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(items_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The cast only serves the comparison, as Shown returns a list of non-const pointers; the
        // child is not modified.
        if (!ShowsList(WindowOf(widget())))
            return static_cast<int>(Shown().indexOf(const_cast<QAccessibleInterface*>(child)));
        // Searching the entries made so far is enough: a pointer to an entry can only have come
        // from child, which registered it.
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (QAccessible::accessibleInterface(items_[i]) == child)
                return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const user::WindowView* w = WindowOf(widget());
        if (!ShowsList(w))
            return QAccessibleWidget::childAt(x, y);
        for (int i = 0; i < static_cast<int>(w->items.size()); ++i) {
            QAccessibleInterface* item = child(i);
            // Both the point and the entry's rectangle are in screen coordinates. Where rectangles
            // overlap, the lowest index wins.
            if (item && item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const user::WindowView* w = WindowOf(widget());
        // A negative selection means none. One beyond the last entry gives null, through the range
        // check in child.
        if (ShowsList(w) && widget()->hasFocus() && w->selectedItem >= 0)
            return child(w->selectedItem);
        return QAccessibleWidget::focusChild();
    }

  private:
    // The children a screen reader is shown: all but the statics that a
    // percentage display speaks for.
    QList<QAccessibleInterface*> Shown() const {
        // Numbers the children after filtering, so these indices differ from the base class's.
        // With "done:", "12" and "%" the value is child 1 there and child 0 here. childCount,
        // child and indexOfChild must go on using this same list, or their answers would not fit
        // together.
        QList<QAccessibleInterface*> out;
        const int n = QAccessibleWidget::childCount();
        for (int i = 0; i < n; ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            const user::WindowView* cw = c ? WindowOf(c->object()) : nullptr;
            if (c && !(cw && SpokenByPercent(*cw)))
                out.append(c);
        }
        return out;
    }

    // Mutable because child is const, as Qt declares it, yet creates entries on demand.
    mutable QList<QAccessible::Id> items_;

    void doAction(const QString& name) override {
        // The role is checked again because the control may have turned into a list since the
        // action names were read.
        if (name == pressAction() && role() == QAccessible::Button) {
            TheHost().OnNativeClick(WindowOfWidget(widget(), false));
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// An accelerator's text as Qt writes keys: "Ctrl-C" is "Ctrl+C".
QString KeyText(QString text) {
    // Only a hyphen right after a modifier is replaced, so a minus key survives: "Ctrl-Shift-Z"
    // becomes "Ctrl+Shift+Z" and "Ctrl--" becomes "Ctrl+-".
    for (const char* modifier : {"Ctrl", "Shift", "Alt"}) {
        text.replace(QLatin1String(modifier) + QLatin1Char('-'),
                     QLatin1String(modifier) + QLatin1Char('+'));
    }
    return text;
}

// An item of one of our menus. Qt's own item reads the whole text ("Copy\t
// Ctrl-C") as the name and the mnemonic as the key.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    explicit MenuItemAccessible(QAction* action) : action_(action) {}

    bool isValid() const override { return action_ && Owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QWidget* owner = Owner();
        if (!owner)
            return nullptr;
        // A popup is a native window and has its own handle; a menu bar is normally embedded, so
        // its nearest native ancestor supplies one.
        if (QWindow* w = owner->windowHandle())
            return w;
        const QWidget* native = owner->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(Owner());
    }
    QAccessibleInterface* child(int index) const override {
        // A submenu is the item's single child, at index 0.
        if (index != 0 || !action_ || !action_->menu())
            return nullptr;
        return QAccessible::queryAccessibleInterface(action_->menu());
    }
    int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && action_ && child->object() == action_->menu() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (!action_)
            return QString();
        const QString all = action_->text();
        // The tab divides the name from the accelerator: "Copy\tCtrl-C" gives the name "Copy" and
        // the key "Ctrl+C". Without a tab the whole text is the name and there is no accelerator.
        const qsizetype tab = all.indexOf(QLatin1Char('\t'));
        switch (t) {
            case QAccessible::Name:
                return SpokenText(tab < 0 ? all : all.left(tab));
            case QAccessible::Accelerator:
                return tab < 0 ? QString() : KeyText(all.mid(tab + 1));
            default:
                return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QWidget* owner = Owner();
        QRect r;
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            r = menu->actionGeometry(action_);
        } else if (auto* bar = qobject_cast<QMenuBar*>(owner)) {
            r = bar->actionGeometry(action_);
        }
        return owner && !r.isEmpty() ? QRect(owner->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }

    QAccessible::Role role() const override {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        QWidget* owner = Owner();
        if (!action_ || !owner)
            return s;
        if (!owner->isVisible())
            s.invisible = true;
        const auto* menu = qobject_cast<QMenu*>(owner);
        const auto* bar = qobject_cast<QMenuBar*>(owner);
        if ((menu && menu->activeAction() == action_) || (bar && bar->activeAction() == action_))
            s.focused = true;
        // A separator counts as disabled even if its action is enabled, since it cannot be chosen.
        if (action_->isSeparator() || !action_->isEnabled())
            s.disabled = true;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override {
        if (!action_ || action_->isSeparator())
            return {};
        // An item offers exactly one action, depending on whether it has a submenu; doAction makes
        // the same distinction.
        return {action_->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& name) override {
        if (!action_)
            return;
        QWidget* owner = Owner();
        if (name == pressAction() && !action_->menu()) {
            // A closed popup may hold stale states: it is initialised first,
            // as opening it would, and a grayed item does nothing.
            const auto* menu = qobject_cast<QMenu*>(owner);
            if (menu && !menu->isVisible()) {
                // A popup that MarkPopup has not seen has no handle, and its item is then
                // triggered with the state it has.
                const QVariant handle = menu->property(kPopupProperty);
                if (handle.isValid()) {
                    TheHost().OnMenuAboutToShow(
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(handle.toULongLong())));
                }
            }
            // Tested again because the preparation above runs host code: if that deletes the
            // action, the QPointer is null by now, and if it grays the item, nothing must happen.
            if (action_ && action_->isEnabled())
                action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            // Asking for a submenu that is already open closes it, so the action works as a
            // toggle.
            if (action_->menu()->isVisible()) {
                action_->menu()->hide();
            } else if (auto* bar = qobject_cast<QMenuBar*>(owner)) {
                bar->setActiveAction(action_);
            } else if (auto* menu = qobject_cast<QMenu*>(owner)) {
                menu->setActiveAction(action_);
            }
        }
    }

    // As Qt's own menus give them: the mnemonic (Alt and the letter), then
    // the accelerator.
    QStringList keyBindingsForAction(const QString&) const override {
        QStringList keys;
        if (!action_)
            return keys;
        // For "&Copy\tCtrl-C" the result is "Alt+C" followed by "Ctrl+C". The requested action's
        // name makes no difference, as an item has just one.
        const QKeySequence mnemonic = QKeySequence::mnemonic(action_->text());
        if (!mnemonic.isEmpty())
            keys.append(mnemonic.toString());
        const QString key = text(QAccessible::Accelerator);
        if (!key.isEmpty())
            keys.append(key);
        return keys;
    }

  private:
    // The menu or menu bar that shows the action.
    QWidget* Owner() const {
        if (!action_)
            return nullptr;
        // An action can be attached to several objects; the first menu or menu bar among them
        // counts as the owner. The qobject_cast tests are what make the static_cast to QWidget
        // valid.
        for (QObject* o : action_->associatedObjects()) {
            if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o))
                return static_cast<QWidget*>(o);
        }
        return nullptr;
    }

    QPointer<QAction> action_;
};

// Qt passes a class name and, if nothing accepts it, tries again with the base class's name, so
// "QLineEdit" also catches classes derived from it. Null leaves the object to Qt's own handling.
// Objects returned from here are owned by Qt.
QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (key == QLatin1String(Frame::staticMetaObject.className()) ||
        key == QLatin1String(ClientArea::staticMetaObject.className())) {
        return new WindowAccessible(static_cast<QWidget*>(object));
    }
    if (key == QLatin1String("QAction") && object->property(kMenuItemProperty).isValid())
        return new MenuItemAccessible(static_cast<QAction*>(object));
    if (key == QLatin1String(StaticLabel::staticMetaObject.className()))
        return new StaticAccessible(static_cast<QWidget*>(object));
    if (key == QLatin1String("QLineEdit"))
        return NewEditAccessible(static_cast<QWidget*>(object));
    if (key == QLatin1String("QTextBrowser"))
        return NewDocumentAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

QString SpokenText(const QString& text) {
    // Besides trimming the ends, simplified folds inner runs of white space, line breaks included,
    // into single blanks. PercentLabel depends on this when it compares a text with "%".
    return WithoutMnemonics(text).simplified();
}

void InstallAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

void ApplyDescription(const user::WindowView& w) {
    const auto* n = static_cast<const Native*>(w.native);
    if (!n || !n->client)
        return;
    // The event carries no text: a reader asks WindowAccessible::text for it, so the view must
    // already hold the new description when this is called.
    QAccessibleEvent event(n->client, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void ApplyItems(const user::WindowView& w, const std::vector<std::string>& before,
                int selectedBefore) {
    const auto* n = static_cast<const Native*>(w.native);
    if (!n || !n->client || !QAccessible::isActive())
        return;
    // `w` holds the new entries and `before` the old ones. A different count is told as one
    // reordering; with equal counts, which also keeps `before[i]` in range, just the changed
    // entries are told. Going from "a", "b" to "a", "c" sends a single event, for child 1.
    if (w.items.size() != before.size()) {
        QAccessibleEvent event(n->client, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    } else {
        for (std::size_t i = 0; i < w.items.size(); ++i) {
            if (w.items[i] == before[i])
                continue;
            QAccessibleEvent named(n->client, QAccessible::NameChanged);
            named.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&named);
        }
    }
    if (w.selectedItem != selectedBefore)
        AnnounceSelectedItem(n->client);
}

void TellStaticText(QWidget* label) {
    const user::WindowView* w = WindowOf(label);
    bool percent = false;
    // Leaving here while no reader is active also leaves the stored value alone, so the first
    // change after one starts is compared with what was really told.
    if (!w || !QAccessible::isActive())
        return;
    PercentLabel(*w, &percent);
    if (!percent)
        return;
    // Told only when it changes: the same value is set again and again.
    const int value = QString::fromUtf8(w->text.c_str()).trimmed().toInt();
    const QVariant told = label->property(kToldValueProperty);
    // The validity test lets a first value of 0 through, which an unset property would otherwise
    // equal.
    if (told.isValid() && told.toInt() == value)
        return;
    label->setProperty(kToldValueProperty, value);
    QAccessibleValueChangeEvent event(label, value);
    QAccessible::updateAccessibility(&event);
}

void AnnounceFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !QAccessible::isActive() || !WindowOfWidget(focus, true))
        return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
    // The control is announced before its selected entry, so that the entry ends up as the
    // reader's focus. For anything but a list with a selection this does nothing.
    AnnounceSelectedItem(focus);
}

void AnnounceSelectedItem(QWidget* list) {
    const user::WindowView* w = WindowOf(list);
    if (!ShowsList(w) || w->selectedItem < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent selected(list, QAccessible::SelectionAdd);
    selected.setChild(w->selectedItem);
    QAccessible::updateAccessibility(&selected);
    // A list without the keyboard focus reports just the selection; a focus event would pull the
    // reader away from the control in use.
    if (list->hasFocus()) {
        QAccessibleEvent focus(list, QAccessible::Focus);
        focus.setChild(w->selectedItem);
        QAccessible::updateAccessibility(&focus);
    }
}

void MarkMenuItem(QAction* action) {
    action->setProperty(kMenuItemProperty, true);
}

void MarkPopup(QMenu* popup, HMENU menu) {
    // Stored as an unsigned 64-bit number, which doAction reads back with toULongLong and casts to
    // HMENU; the two conversions must stay each other's inverse.
    popup->setProperty(
        kPopupProperty,
        QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(menu))));
}

}  // namespace qtbackend
