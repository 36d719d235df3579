#include "platform/qt/qt_widgets.h"

#include "platform/gdi/surface.h"
#include "platform/qt/qt_accessibility.h"
#include "platform/qt/qt_edit_control.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_scroll_bars.h"
#include "platform/qt/qt_strings.h"
#include "platform/resources.h"
#include "platform/user/backend.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <new>
#include <vector>

namespace qtbackend {

namespace {

// Dynamic property holding a window's handle on its widgets: Tag writes it, WindowOfWidget reads
// it, DestroyNative clears it.
constexpr const char* kWindowProperty = "pixmend_hwnd";

// The handle is kept as a plain integer, so the property needs no meta type for it; WindowOfWidget
// casts it back the same way.
void Tag(QWidget* widget, HWND window) {
    widget->setProperty(
        kWindowProperty,
        QVariant::fromValue(static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(window))));
}

}  // namespace

HWND WindowOfWidget(const QObject* object, bool walk) {
    for (const QObject* o = object; o; o = walk ? o->parent() : nullptr) {
        const QVariant v = o->property(kWindowProperty);
        if (v.isValid()) {
            const auto h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v.toULongLong()));
            return LookupWindow(h) ? h : nullptr;
        }
        const auto* widget = qobject_cast<const QWidget*>(o);
        if (widget && widget->isWindow())
            break;
    }
    return nullptr;
}

ClientArea::ClientArea(QWidget* parent, HWND window) : QWidget(parent), window_(window) {
    // Qt does not clear the background for such a widget, so paintEvent has to cover the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    Tag(this, window);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The backing store is opaque: copy it straight, without blending.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    PaintSurface(painter, event->rect());
    if (hasFocus() && QWidget::window()->testAttribute(Qt::WA_KeyboardFocusChange) &&
        IsOwnerDrawn()) {
        constexpr int kWidth = 2;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), kWidth), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - kWidth + 1, r.width(), kWidth), colour);
        painter.fillRect(QRect(r.left(), r.top(), kWidth, r.height()), colour);
        painter.fillRect(QRect(r.right() - kWidth + 1, r.top(), kWidth, r.height()), colour);
    }
}

bool ClientArea::IsOwnerDrawn() const {
    return OwnerDrawn(LookupWindow(window_));
}

void ClientArea::PaintSurface(QPainter& painter, const QRect& all) {
    const user::WindowView* w = LookupWindow(window_);
    if (!w || !w->surface) {
        painter.fillRect(all, Qt::white);
        return;
    }
    const int sw = gdi::SurfaceWidth(w->surface);
    const int sh = gdi::SurfaceHeight(w->surface);
    const QRect r = all & QRect(0, 0, sw, sh);
    if (r != all) {
        const QRegion outside = QRegion(all) - QRegion(r);
        for (const QRect& part : outside)
            painter.fillRect(part, Qt::white);
    }
    if (r.isEmpty())
        return;
    std::ptrdiff_t stride = 0;
    const std::uint32_t* pixels = gdi::SurfaceArgbPixels(w->surface, &stride);
    if (pixels) {
        const QImage image(reinterpret_cast<const uchar*>(pixels), sw, sh,
                           static_cast<qsizetype>(stride), QImage::Format_ARGB32_Premultiplied);
        painter.drawImage(r.topLeft(), image, r);
        return;
    }
    QImage image(r.width(), r.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    const RECT area{static_cast<SHORT>(r.left()), static_cast<SHORT>(r.top()),
                    static_cast<SHORT>(r.right() + 1), static_cast<SHORT>(r.bottom() + 1)};
    gdi::SurfaceToArgb(w->surface, area, reinterpret_cast<std::uint32_t*>(image.bits()),
                       static_cast<std::ptrdiff_t>(image.bytesPerLine() / 4));
    painter.drawImage(r.topLeft(), image);
}

void ClientArea::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (IsOwnerDrawn())
        update();
}

void ClientArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (IsOwnerDrawn())
        update();
    // A list's focus is on its selected entry, told after Qt tells the
    // widget's own.
    QTimer::singleShot(0, this, [this] { AnnounceSelectedItem(this); });
}

Frame::Frame(QWidget* parent, QWidget* owner, HWND window, bool border, bool dialog)
    : QWidget(parent ? parent : owner,
              parent ? Qt::WindowFlags() : (dialog ? Qt::Dialog : Qt::Window)),
      window_(window),
      border_(border) {
    Tag(this, window);
    setFocusPolicy(Qt::NoFocus);
}

void Frame::paintEvent(QPaintEvent*) {
    if (!border_)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    // A one-pixel outline covers one pixel more than the size it is given, so the right and bottom
    // edges need the "- 1" to fall inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void Frame::resizeEvent(QResizeEvent*) {
    if (isWindow())
        TheHost().OnNativeResize(window_, width(), height());
}

void Frame::moveEvent(QMoveEvent*) {
    if (isWindow())
        TheHost().OnNativeMove(window_, x(), y());
}

void Frame::closeEvent(QCloseEvent* event) {
    event->ignore();
    TheHost().OnNativeClose(window_);
}

namespace {

// The window a disabled frame waits for: the newest shown window it owns (a
// dialog, a message box, a file dialog), or the one that window waits for in
// turn when it is disabled itself.
QWidget* WaitedFor(const QWidget* frame) {
    QWidget* newest = nullptr;
    for (QObject* child : frame->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && widget->isVisible() &&
            widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
            newest = widget;
        }
    }
    const auto* owned = qobject_cast<const Frame*>(newest);
    const user::WindowView* w = owned ? LookupWindow(owned->window()) : nullptr;
    if (w && !w->enabled)
        return WaitedFor(newest);
    return newest;
}

}  // namespace

void Frame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) {
        TheHost().OnNativeActivate(window_);
        // A click on a window that waits for a dialog brings the dialog
        // forward with the keyboard, as the window system does.
        const user::WindowView* w = LookupWindow(window_);
        if (w && !w->enabled) {
            if (QWidget* dialog = WaitedFor(this)) {
                if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                    dialog->raise();
                dialog->activateWindow();
            }
        }
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

// Static text as rich text: the mnemonic letter underlined, "\n" a new line.
QString StaticText(const std::string& text) {
    QString out;
    const QString in = QString::fromUtf8(text.c_str());
    for (qsizetype i = 0; i < in.size(); ++i) {
        QChar c = in[i];
        bool underline = false;
        // Takes the character after a '&' in its place: "&Open" underlines the O and "&&" gives
        // one plain '&'. A '&' at the end of the text has nothing to mark and is shown.
        if (c == '&' && i + 1 < in.size()) {
            c = in[++i];
            underline = c != '&';
        }
        // Escaping keeps a character such as '<' from being read as rich text. It works on one
        // character at a time, so the tags added here are not escaped themselves.
        const QString piece = c == '\n' ? QStringLiteral("<br>") : QString(c).toHtmlEscaped();
        out += underline ? QStringLiteral("<u>") + piece + QStringLiteral("</u>") : piece;
    }
    return out;
}

QWidget* ParentWidgetOf(const user::WindowView& w) {
    if (!(w.style & WS_CHILD) || !w.parent)
        return nullptr;
    const user::WindowView* p = LookupWindow(w.parent);
    if (!p || !p->native)
        return nullptr;
    Native* n = NativeOf(*p);
    return n->client ? static_cast<QWidget*>(n->client) : n->Outer();
}

// The frame of a top-level window's owner: the window it stays above.
QWidget* OwnerWidgetOf(const user::WindowView& w) {
    if ((w.style & WS_CHILD) || !w.owner)
        return nullptr;
    const user::WindowView* o = LookupWindow(w.owner);
    const Native* n = o ? NativeOf(*o) : nullptr;
    return n && n->frame && n->frame->isWindow() ? n->frame : nullptr;
}

// A 16-colour icon resource as an image; indexes beyond the palette show
// transparent.
QImage IconImage(const resources::Icon& icon) {
    // Bad sizes and missing data give a null image. The limit of 256 on each side also bounds the
    // memory taken.
    if (icon.width <= 0 || icon.height <= 0 || icon.width > 256 || icon.height > 256 ||
        !icon.pixels || !icon.palette) {
        return QImage();
    }
    QImage image(icon.width, icon.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            // One byte for each pixel, row after row from the top: in an icon 32 wide, x = 3 and y
            // = 2 is index 67.
            const BYTE i =
                icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) +
                            static_cast<std::size_t>(x)];
            // The test also keeps the palette from being read past its 16 entries. A pixel value
            // of 0 has zero alpha, while qRgb below gives full alpha.
            if (i >= 16) {
                image.setPixel(x, y, 0);
                continue;
            }
            const RGBQUAD& c = icon.palette[i];
            image.setPixel(x, y, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    }
    return image;
}

// A label's text. Before an edit field it is its buddy: plain text whose
// '&' Qt shows as the mnemonic, so that the field is labelled by it and given
// its key. Elsewhere rich text with the letter underlined. Either way the
// label, and the field it labels, are named by the text as it is spoken.
// Text that shows the same laid out plainly as rich: no mnemonic, line
// break or blanks that rich text would drop or fold. Plain text paints far
// faster, which counts for a label that changes while work runs (a
// percentage).
bool ShowsPlainly(const std::string& text) {
    return text.find_first_of("&\n") == std::string::npos && text.find("  ") == std::string::npos &&
           (text.empty() || (text.front() != ' ' && text.back() != ' '));
}

void SetLabelName(QLabel* label, const QString& spoken) {
    label->setAccessibleName(spoken);
    if (QWidget* field = label->buddy())
        field->setAccessibleName(spoken);
}

void SetLabelText(QLabel* label, const std::string& text) {
    if (label->buddy() || ShowsPlainly(text)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(text.c_str()));
    } else {
        label->setTextFormat(Qt::RichText);
        label->setText(StaticText(text));
    }
    SetLabelName(label, SpokenText(FromUtf8(text)));
}

// A static shows a new text at most once a frame: a percentage set row by
// row while work runs would otherwise be repainted through the window
// server each time. What a screen reader reads of it changes at once, and
// the newest text shows within a frame.
constexpr qint64 kFrameMs = 16;

void ShowLabelText(const user::WindowView& w, QLabel* label) {
    auto* s = qobject_cast<StaticLabel*>(label);
    const QString spoken = SpokenText(FromUtf8(w.text));
    // An empty name would be read from the text on the screen.
    if (!s || spoken.isEmpty()) {
        SetLabelText(label, w.text);
        return;
    }
    const qint64 since = s->shown.isValid() ? s->shown.elapsed() : kFrameMs;
    if (!s->due && since >= kFrameMs) {
        SetLabelText(s, w.text);
        s->shown.start();
        return;
    }
    SetLabelName(s, spoken);
    if (s->due)
        return;
    s->due = true;
    const HWND h = w.handle;
    QTimer::singleShot(std::max<qint64>(kFrameMs - since, 0), s, [s, h] {
        s->due = false;
        if (const user::WindowView* now = LookupWindow(h)) {
            SetLabelText(s, now->text);
            s->shown.start();
        }
    });
}

void LabelEdit(const user::WindowView& edit, QLineEdit* field) {
    const user::WindowView* label = LookupWindow(TheHost().LabelBefore(edit.handle));
    const Native* ln = label ? NativeOf(*label) : nullptr;
    if (!ln || !ln->label)
        return;
    ln->label->setBuddy(field);
    SetLabelText(ln->label, label->text);
}

// Qt's own button presses come only from assistive technologies (the input
// filter takes the mouse and keys): the state stays the window system's and
// the click is posted, to run as the user's would.
void ReportPresses(QAbstractButton* button, HWND h) {
    QObject::connect(button, &QAbstractButton::toggled, button, [button, h] {
        if (const user::WindowView* w = LookupWindow(h)) {
            const QSignalBlocker block(button);
            button->setChecked(w->check != 0);
        }
        TheHost().OnNativeClick(h);
    });
    QObject::connect(button, &QAbstractButton::clicked, button, [button, h] {
        if (!button->isCheckable())
            TheHost().OnNativeClick(h);
    });
}

bool Contains(const user::WindowView& outer, const user::WindowView& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The group box a radio button or check box lies in, whose widget holds its
// own: a screen reader then hears it as a member of the group, named by the
// box. Null for none.
QGroupBox* GroupBoxAround(const user::WindowView& w) {
    const user::WindowView* p = LookupWindow(w.parent);
    if (!p)
        return nullptr;
    for (const HWND h : p->children) {
        const user::WindowView* g = LookupWindow(h);
        if (!g || g == &w || g->kind != user::Kind::Button ||
            g->buttonKind != user::ButtonKind::Group || !g->native || !Contains(*g, w)) {
            continue;
        }
        return NativeOf(*g)->group;
    }
    return nullptr;
}

// Where a control's widget goes in the widget that holds it, from its place
// in its parent's client area.
QPoint PlaceOf(const user::WindowView& w, const QWidget* widget) {
    const QPoint at(w.x, w.y);
    QWidget* holder = widget->parentWidget();
    QWidget* client = ParentWidgetOf(w);
    if (!holder || !client || holder == client || !client->isAncestorOf(holder))
        return at;
    return holder->mapFrom(client, at);
}

bool CreateControl(const user::WindowView& w, Native* n, QWidget* parent) {
    const QString text = QString::fromUtf8(w.text.c_str());
    switch (w.kind) {
        case user::Kind::Button:
            switch (w.buttonKind) {
                case user::ButtonKind::Push:
                case user::ButtonKind::DefPush: {
                    auto* b = new QPushButton(text, parent);
                    b->setAutoDefault(false);
                    b->setDefault(w.buttonKind == user::ButtonKind::DefPush);
                    n->button = b;
                    n->control = b;
                    break;
                }
                case user::ButtonKind::Check:
                case user::ButtonKind::AutoCheck: {
                    QGroupBox* box = GroupBoxAround(w);
                    auto* b = new QCheckBox(text, box ? box : parent);
                    n->button = b;
                    n->control = b;
                    break;
                }
                case user::ButtonKind::Radio:
                case user::ButtonKind::AutoRadio: {
                    QGroupBox* box = GroupBoxAround(w);
                    auto* b = new QRadioButton(text, box ? box : parent);
                    // Reported as a radio button (Qt asks autoExclusive), in a
                    // group of its own that unchecks nothing: checking is the
                    // window system's.
                    b->setAutoExclusive(true);
                    auto* group = new QButtonGroup(b);
                    group->setExclusive(false);
                    group->addButton(b);
                    n->button = b;
                    n->control = b;
                    break;
                }
                case user::ButtonKind::Group: {
                    auto* g = new QGroupBox(WithoutMnemonics(FromUtf8(w.text)), parent);
                    n->group = g;
                    n->control = g;
                    break;
                }
                case user::ButtonKind::OwnerDraw: {
                    n->client = new ClientArea(parent, w.handle);
                    n->control = n->client;
                    break;
                }
            }
            break;
        case user::Kind::Edit: {
            QLineEdit* e = NewEditControl(w, parent);
            n->edit = e;
            n->control = e;
            LabelEdit(w, e);
            break;
        }
        case user::Kind::Static: {
            auto* l = new StaticLabel(parent);
            SetLabelText(l, w.text);
            const DWORD s = w.style & 0xFu;
            l->setAlignment((s == SS_RIGHT    ? Qt::AlignRight
                             : s == SS_CENTER ? Qt::AlignHCenter
                                              : Qt::AlignLeft) |
                            Qt::AlignTop);
            l->setWordWrap(s != SS_SIMPLE && w.text.find('\n') == std::string::npos);
            n->label = l;
            n->control = l;
            break;
        }
        default:
            return false;
    }
    if (n->button) {
        n->button->setFocusPolicy(Qt::ClickFocus);
        if (n->button->isCheckable() || w.buttonKind == user::ButtonKind::Check ||
            w.buttonKind == user::ButtonKind::AutoCheck) {
            n->button->setChecked(w.check != 0);
        }
        ReportPresses(n->button, w.handle);
    }
    Tag(n->control, w.handle);
    return true;
}

}  // namespace

bool CreateNative(const user::WindowView& w) {
    // Widgets need the application object, and report to the window system;
    // without either no window can exist.
    if (!QGuiApplication::instance() || !HostRegistered())
        return false;
    Native* n = new (std::nothrow) Native;
    if (!n)
        return false;
    QWidget* parent = ParentWidgetOf(w);
    if ((w.style & WS_CHILD) && !parent) {
        delete n;
        return false;
    }
    if (w.kind != user::Kind::Normal && w.kind != user::Kind::Dialog) {
        if (!CreateControl(w, n, parent)) {
            delete n;
            return false;
        }
    } else {
        const bool border = (w.style & WS_CHILD) && (w.style & WS_BORDER);
        n->frame = new Frame(parent, OwnerWidgetOf(w), w.handle, border,
                             w.kind == user::Kind::Dialog);
        n->client = new ClientArea(n->frame, w.handle);
        if (!parent) {
            n->frame->setWindowTitle(QString::fromUtf8(w.text.c_str()));
            if (const resources::Icon* icon = TheHost().LookupIcon(w.icon)) {
                n->frame->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(*icon))));
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (!TheHost().HasBar(w, i))
                continue;
            n->bars[i] = NewScrollBar(n->frame, w.handle, i);
        }
        n->client->show();
    }
    n->Outer()->hide();
    w.native = n;
    return true;
}

void DestroyNative(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    w.native = nullptr;
    QWidget* outer = n->Outer();
    outer->hide();
    outer->setProperty(kWindowProperty, QVariant());
    if (n->client)
        n->client->setProperty(kWindowProperty, QVariant());
    if (!(w.style & WS_CHILD))
        outer->setParent(nullptr);
    outer->deleteLater();
    delete n;
}

void ApplyGeometry(const user::WindowView& w, bool moveOuter) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    QWidget* outer = n->Outer();
    if (moveOuter) {
        outer->setGeometry(QRect(PlaceOf(w, outer), QSize(std::max(w.width, 0), std::max(w.height, 0))));
    }
    if (n->group) {
        // The buttons inside keep their places in the parent.
        for (QObject* child : n->group->children()) {
            if (const user::WindowView* c = LookupWindow(WindowOfWidget(child, false)))
                ApplyGeometry(*c, true);
        }
    }
    if (!n->frame)
        return;
    if (n->menuBar)
        n->menuBar->setGeometry(0, 0, std::max(w.width, 0), w.clientY);
    n->client->setGeometry(w.clientX, w.clientY, w.clientWidth, w.clientHeight);
    const int ext = ScrollBarExtent();
    if (n->bars[SB_VERT]) {
        n->bars[SB_VERT]->setGeometry(w.clientX + w.clientWidth, w.clientY, ext, w.clientHeight);
        n->bars[SB_VERT]->setVisible(w.barShown[SB_VERT]);
    }
    if (n->bars[SB_HORZ]) {
        n->bars[SB_HORZ]->setGeometry(w.clientX, w.clientY + w.clientHeight, w.clientWidth, ext);
        n->bars[SB_HORZ]->setVisible(w.barShown[SB_HORZ]);
    }
}

void ApplyVisible(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (n)
        n->Outer()->setVisible(w.visible);
}

void ApplyEnabled(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    if (!n->frame || !n->frame->isWindow()) {
        n->Outer()->setEnabled(w.enabled);
        return;
    }
    // Disabling a Qt window would disable the windows parented to it (message
    // boxes, dialogs); only its own contents are disabled.
    for (QObject* child : n->frame->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            widget->setEnabled(w.enabled);
    }
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(n->frame, changed);
    QAccessible::updateAccessibility(&event);
}

void ApplyText(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    const QString text = QString::fromUtf8(w.text.c_str());
    if (n->client) {
        // A title, or the name of a child window or an owner-drawn button,
        // which its client area reports.
        const bool top = n->frame && n->frame->isWindow();
        if (top)
            n->frame->setWindowTitle(text);
        QAccessibleEvent event(top ? n->Outer() : n->client, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    } else if (n->button) {
        n->button->setText(text);
    } else if (n->edit) {
        n->edit->setText(text);
    } else if (n->label) {
        ShowLabelText(w, n->label);
        TellStaticText(n->label);
    } else if (n->group) {
        n->group->setTitle(WithoutMnemonics(FromUtf8(w.text)));
    }
}

void ApplyMinimumSize(const user::WindowView& w, int width, int height) {
    Native* n = NativeOf(w);
    if (n && n->frame && n->frame->isWindow()) {
        // Never so narrow that menu titles go behind the menu bar's
        // extension button, where mnemonics and screen readers miss them.
        const int bar = n->menuBar ? n->menuBar->sizeHint().width() : 0;
        n->frame->setMinimumSize(std::max({width, bar, 0}), std::max(height, 0));
    }
}

void UpdateClient(const user::WindowView& w, const RECT& r) {
    Native* n = NativeOf(w);
    if (!n || !n->client)
        return;
    n->client->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (n->control == n->client) {
        // An owner-drawn control: what it shows, and so its description, may
        // have changed.
        QAccessibleEvent event(n->client, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

bool OwnerDrawn(const user::WindowView* w) {
    return w && w->kind == user::Kind::Button && w->buttonKind == user::ButtonKind::OwnerDraw;
}

void FocusNative(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    QWidget* target = n->control ? n->control : n->client;
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void ShowFocusCues(const user::WindowView& w) {
    Native* n = NativeOf(w);
    QWidget* window = n && n->frame ? n->frame->QWidget::window() : nullptr;
    // Qt's styles draw a focus frame only in a window so marked, which Qt
    // does itself only when its own Tab moves the focus.
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window->focusWidget())
        focus->update();
}

void Activate(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n || !n->frame || !n->frame->isWindow() || !n->frame->isVisible())
        return;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        n->frame->raise();
    n->frame->activateWindow();
}

POINT ClientOrigin(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n)
        return POINT{0, 0};
    QWidget* target = n->client ? static_cast<QWidget*>(n->client) : n->Outer();
    const QPoint p = target->mapToGlobal(QPoint(0, 0));
    return POINT{static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())};
}

void ApplyCheck(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (!n || !n->button)
        return;
    const QSignalBlocker block(n->button);
    n->button->setCheckable(true);
    n->button->setChecked(w.check != 0);
}

void ApplyPressed(const user::WindowView& w) {
    Native* n = NativeOf(w);
    if (n && n->button)
        n->button->setDown(w.pressed);
}

void ApplyDefault(const user::WindowView& w, bool isDefault) {
    Native* n = NativeOf(w);
    if (!n)
        return;
    if (auto* b = qobject_cast<QPushButton*>(n->button))
        b->setDefault(isDefault);
}

}  // namespace qtbackend
