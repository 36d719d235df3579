// The Qt application (refused on a display it cannot draw on), the wait for
// events, system metrics, and the filter that turns real key and mouse input
// into queued messages.
#include "platform/qt/qt_accessibility.h"
#include "platform/qt/qt_field_paste.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace qtbackend {

namespace {

WORD VirtualKeyOf(int key, bool keypad, const QString& text, char* ch) {
    *ch = 0;
    if (text.size() == 1) {
        const char16_t c = text[0].unicode();
        if (c >= 0x20 && c < 0x7F)
            *ch = static_cast<char>(c);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WORD>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WORD>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Minus:
            return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return 0;
        default:
            break;
    }
    // Punctuation: a key code of its own, the character in the message.
    return *ch ? static_cast<WORD>(0xDF) : 0;
}

class InputFilter : public QObject {
  public:
    using QObject::QObject;

  private:
    // Whole notches, 120 units each; a smooth wheel's parts add up.
    void Wheel(HWND h, const QWheelEvent& e, bool overHorizontalBar) {
        QPoint delta = e.angleDelta();
        const bool ctrl = e.modifiers().testFlag(Qt::ControlModifier);
        if (ctrl) {
            // With Ctrl the wheel zooms, whichever way it turns.
            if (delta.y() == 0)
                delta = QPoint(0, delta.x());
        } else if (delta.x() == 0 &&
                   (e.modifiers().testFlag(Qt::ShiftModifier) || overHorizontalBar)) {
            // Shift, or a horizontal bar under the mouse, turns the wheel sideways.
            delta = QPoint(delta.y(), 0);
        }
        if (h != wheelWindow_)
            wheelRest_ = QPoint();
        wheelWindow_ = h;
        wheelRest_ += delta;
        const int notchesX = wheelRest_.x() / 120;
        const int notchesY = wheelRest_.y() / 120;
        wheelRest_ -= QPoint(notchesX * 120, notchesY * 120);
        if (ctrl) {
            TheHost().OnNativeCtrlWheel(h, notchesY);
            return;
        }
        TheHost().OnNativeWheel(h, notchesY, false);
        TheHost().OnNativeWheel(h, notchesX, true);
    }
    HWND wheelWindow_ = nullptr;
    QPoint wheelRest_;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Keys in our windows are ours: no Qt shortcut (button
                // mnemonics, menu-bar letters) may take them.
                if (WindowOfWidget(object, true)) {
                    event->accept();
                    return true;
                }
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                // A menu bar with the keyboard moves through its titles itself
                // (Left, Right, Escape, letters), also for an open popup.
                if (qobject_cast<QMenuBar*>(object))
                    return false;
                HWND h = WindowOfWidget(object, true);
                if (!h)
                    return false;
                const auto* k = static_cast<QKeyEvent*>(event);
                char ch = 0;
                const WORD vk = VirtualKeyOf(k->key(), k->modifiers().testFlag(Qt::KeypadModifier),
                                             k->text(), &ch);
                if (vk == 0)
                    return true;
                const Qt::KeyboardModifiers m = k->modifiers();
                TheHost().OnNativeKey(h, event->type() == QEvent::KeyPress, vk, ch,
                                      m.testFlag(Qt::ControlModifier),
                                      m.testFlag(Qt::ShiftModifier) || k->key() == Qt::Key_Backtab,
                                      m.testFlag(Qt::AltModifier));
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                HWND h = WindowOfWidget(object, false);
                if (!h)
                    return false;
                const auto* me = static_cast<QMouseEvent*>(event);
                const bool right = me->button() == Qt::RightButton;
                UINT msg = WM_MOUSEMOVE;
                if (event->type() == QEvent::MouseButtonPress) {
                    msg = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
                } else if (event->type() == QEvent::MouseButtonRelease) {
                    msg = right ? WM_RBUTTONUP : WM_LBUTTONUP;
                } else if (event->type() == QEvent::MouseButtonDblClick) {
                    msg = right ? WM_RBUTTONDOWN : WM_LBUTTONDBLCLK;
                }
                if (me->button() == Qt::MiddleButton)
                    return true;
                const QPoint p = me->position().toPoint();
                const QPoint g = me->globalPosition().toPoint();
                TheHost().OnNativeMouse(h, msg, p.x(), p.y(), g.x(), g.y());
                return true;
            }
            case QEvent::FocusIn:
                if (qobject_cast<QMenuBar*>(object)) {
                    if (HWND h = WindowOfWidget(object, true))
                        TheHost().OnMenuBarActivated(h);
                }
                return false;
            case QEvent::Wheel: {
                // Over a client area or a window's own scroll bars.
                HWND h = WindowOfWidget(object, true);
                if (!h)
                    return false;
                const auto* bar = qobject_cast<QScrollBar*>(object);
                Wheel(h, *static_cast<QWheelEvent*>(event),
                      bar && bar->orientation() == Qt::Horizontal);
                return true;
            }
            default:
                return false;
        }
    }
};

char g_arg0[] = "pixmend";

// Qt draws a window into an image of the screen's pixel format and has none
// for some visuals (an 8-bit X display): there its windows stay black and its
// widgets crash while painting. Asked of a window that is never shown.
bool ScreenTakesDrawing() {
    QWindow probe;
    probe.resize(1, 1);
    probe.create();
    QBackingStore store(&probe);
    store.resize(QSize(1, 1));
    QPaintDevice* device = store.paintDevice();
    return device && device->paintEngine();
}

void RefuseScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "pixmend: cannot show its windows on the display %s: its pixel format "
                 "(%d bits per pixel) cannot be drawn in. Use a display of 16 or more bits "
                 "per pixel.\n",
                 display.isEmpty() ? "in use" : display.constData(), screen ? screen->depth() : 0);
}

}  // namespace

bool EnsureApplication(int argc, char** argv) {
    if (QApplication::instance())
        return true;
    // Qt is given the program's name alone: it would act on options of its
    // own in the command line (-style, -reverse, -platform...) and remove
    // them from the list in place. The program takes no arguments.
    // The program reads no configuration and keeps nothing between runs, so
    // Qt's own settings (the file dialog's folder and history, the colour
    // chooser's custom colours) go nowhere: no file can lie under /dev/null.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    }
    static int s_argc = 1;
    static char* s_argv[] = {g_arg0, nullptr};
    if (argc > 0 && argv && argv[0])
        s_argv[0] = argv[0];
    auto* app = new (std::nothrow) QApplication(s_argc, s_argv);
    if (!app)
        return false;
    if (!ScreenTakesDrawing()) {
        RefuseScreen();
        delete app;
        return false;
    }
    app->setQuitOnLastWindowClosed(false);
    app->installEventFilter(new InputFilter(app));
    InstallFieldPaste(app);
    InstallAccessibility();
    return true;
}

bool ApplicationExists() {
    return QApplication::instance() != nullptr;
}

void Pump(bool wait) {
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

void PumpWithoutInput(int waitMs) {
    if (!QCoreApplication::instance())
        return;
    // The timer ends the wait when nothing else does.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::max(0, waitMs));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
}

// Also called from other threads: the dispatcher is the GUI thread's.
void Wake() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (auto* d = QAbstractEventDispatcher::instance(app->thread()))
        d->wakeUp();
}

int ScrollBarExtent() {
    if (!QApplication::instance())
        return 16;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int ScreenWidth() {
    const QScreen* s = QApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().width() : 1024;
}

int ScreenHeight() {
    const QScreen* s = QApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 768;
}

void DialogBaseUnits(int* cx, int* cy) {
    if (!QApplication::instance()) {
        *cx = 8;
        *cy = 16;
        return;
    }
    const QFontMetrics fm(QApplication::font());
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *cx = std::max(1, (width + 26) / 52);
    *cy = std::max(1, fm.height());
}

}  // namespace qtbackend
