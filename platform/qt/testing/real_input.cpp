/*
 * Drives the Qt widgets the way a user's hands would. Keys go to whichever widget Receiver picks
 * at that moment, after QtKeyOf turns the virtual key into a Qt key; clicks, wheel turns, scroll
 * bar actions and resizes instead start from an HWND, which LookupWindow and its Native resolve to
 * a real widget. Where an input function returns true, the input was delivered, which does not say
 * that anything acted on it.
 */
#include "platform/qt/testing/real_input.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace qtbackend::testing {

namespace {

// Letters, digits and function keys map by offset, since both sets run consecutively: 'C' is 'A' +
// 2 and gives Key_A + 2, which is Key_C. Other keys need the switch, and Key_unknown tells callers
// to refuse the key.
Qt::Key QtKeyOf(WORD vk) {
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
    if (vk >= '0' && vk <= '9')
        return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
    if (vk >= VK_F1 && vk <= VK_F12)
        return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
    switch (vk) {
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_MENU:
            return Qt::Key_Alt;
        // Gives the key's unshifted character on a US layout; shift is passed separately as a
        // modifier.
        case VK_OEM_PLUS:
            return Qt::Key_Equal;
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            return Qt::Key_Minus;
        case VK_ADD:
            return Qt::Key_Plus;
        default:
            return Qt::Key_unknown;
    }
}

// An open popup comes first because it takes the keyboard ahead of the focus widget beneath it;
// the active window is the last resort. Null when the application has none of these.
QWidget* Receiver() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup->focusWidget() ? popup->focusWidget() : popup;
    }
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

}  // namespace

bool TypeRealKey(WORD virtualKey, bool ctrl, bool shift, bool alt) {
    QWidget* target = Receiver();
    const Qt::Key key = QtKeyOf(virtualKey);
    if (!target || key == Qt::Key_unknown)
        return false;
    Qt::KeyboardModifiers m;
    if (ctrl)
        m |= Qt::ControlModifier;
    if (shift)
        m |= Qt::ShiftModifier;
    if (alt)
        m |= Qt::AltModifier;
    // The Qt key alone cannot tell these from the main keyboard: VK_SUBTRACT and VK_OEM_MINUS both
    // become Key_Minus, so the keypad flag marks the difference.
    if (virtualKey == VK_ADD || virtualKey == VK_SUBTRACT)
        m |= Qt::KeypadModifier;
    QTest::keyClick(target, key, m);
    return true;
}

// A press needs its own later release call, and Receiver runs afresh then, so the release may
// reach another widget if the focus has moved.
bool PressRealKey(WORD virtualKey, bool down) {
    QWidget* target = Receiver();
    const Qt::Key key = QtKeyOf(virtualKey);
    if (!target || key == Qt::Key_unknown)
        return false;
    if (down)
        QTest::keyPress(target, key);
    else
        QTest::keyRelease(target, key);
    return true;
}

bool ClickReal(HWND window, bool alt) {
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    QWidget* target = n ? n->client : nullptr;
    if (!target || !target->isVisible())
        return false;
    QTest::mouseClick(target, Qt::LeftButton, alt ? Qt::AltModifier : Qt::NoModifier,
                      target->rect().center());
    return true;
}

void TypeRealText(const char* text) {
    for (const char* p = text; p && *p; ++p) {
        // Looked up again for each character, because a key may move the focus or open or close a
        // popup.
        QWidget* target = Receiver();
        if (!target)
            return;
        QTest::keyClicks(target, QString(QChar(*p)));
    }
}

void HandlePostedEvents() {
    QCoreApplication::sendPostedEvents();
}

bool PopupMenuOpen() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

bool OpenRealContextMenu() {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    return true;
}

bool PopupItemEnabled(const char* text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (const QAction* action : menu->actions()) {
        QString shown = action->text();
        // Cuts at the tab and drops the mnemonic mark: "&Copy\tCtrl+C" becomes "Copy". Without a
        // tab indexOf gives -1, and left(-1) keeps the whole text.
        shown = shown.left(shown.indexOf(QLatin1Char('\t'))).remove(QLatin1Char('&'));
        if (shown == QLatin1String(text))
            return action->isEnabled();
    }
    return false;
}

bool TurnRealWheel(HWND window, Over over, int dx, int dy, bool shift, bool ctrl) {
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    if (!n)
        return false;
    QWidget* target = n->client;
    if (over != Over::Client)
        target = n->bars[over == Over::HorizontalBar ? SB_HORZ : SB_VERT];
    if (!target || !target->isVisible())
        return false;
    const QPointF at = QRectF(target->rect()).center();
    Qt::KeyboardModifiers m;
    if (shift)
        m |= Qt::ShiftModifier;
    if (ctrl)
        m |= Qt::ControlModifier;
    // Only the angle delta is filled in, as for a notched wheel; the pixel delta stays null.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(dx, dy), Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return true;
}

bool DriveRealScrollBar(HWND window, int bar, WPARAM code, int pos) {
    const user::WindowView* w = LookupWindow(window);
    Native* n = w ? NativeOf(*w) : nullptr;
    if (!n || bar < 0 || bar > 1 || !n->bars[bar] || !w->barShown[bar])
        return false;
    QScrollBar* b = n->bars[bar];
    switch (code) {
        case SB_LINEUP:
            b->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        case SB_LINEDOWN:
            b->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        case SB_PAGEUP:
            b->triggerAction(QAbstractSlider::SliderPageStepSub);
            return true;
        case SB_PAGEDOWN:
            b->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        case SB_TOP:
            b->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        case SB_BOTTOM:
            b->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        case SB_THUMBTRACK:
            // The slider stays down after this, so several tracking calls form one drag;
            // SB_THUMBPOSITION ends it.
            b->setSliderDown(true);
            b->setSliderPosition(pos);
            return true;
        case SB_THUMBPOSITION:
            // With no drag under way, a press and a move come first, so a lone SB_THUMBPOSITION
            // still looks like a complete drag. Lifting the slider last marks its end.
            if (!b->isSliderDown()) {
                b->setSliderDown(true);
                b->setSliderPosition(pos);
            }
            b->setSliderPosition(pos);
            b->setSliderDown(false);
            return true;
        default:
            return false;
    }
}

void ResizeRealWindow(HWND frame, int width, int height) {
    const user::WindowView* w = LookupWindow(frame);
    Native* n = w ? NativeOf(*w) : nullptr;
    if (!n || !n->frame || !n->frame->isWindow())
        return;
    // Qt raises this to the frame's minimum size, which is why the size reported below is read
    // back from the widget.
    n->frame->resize(std::max(width, 1), std::max(height, 1));
    // The resize event may come later from the platform; report the size now.
    TheHost().OnNativeResize(frame, n->frame->width(), n->frame->height());
}

}  // namespace qtbackend::testing
