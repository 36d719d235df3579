/*
 * Turns what the user does to a QScrollBar into scroll reports to the window system, and shows the
 * range and position the program has set. Except during a drag, Qt's own movement of the thumb is
 * undone, and the thumb moves when ApplyScrollBar brings a new position. Each finished action is
 * reported as its scroll code followed by SB_ENDSCROLL.
 */
#include "platform/qt/qt_scroll_bars.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"
#include "platform/user/backend.h"

#include <QScrollBar>

#include <algorithm>

namespace qtbackend {

namespace {

void ConnectBar(QScrollBar* bar, HWND window, int index) {
    bar->setFocusPolicy(Qt::NoFocus);
    // Without tracking, the value stays put during a drag, so valueChanged does not fire for each
    // step; sliderMoved still reports them.
    bar->setTracking(false);
    bar->setAccessibleName(index == SB_HORZ ? QStringLiteral("Horizontal scroll bar")
                                            : QStringLiteral("Vertical scroll bar"));
    // The program's positions are applied with signals blocked, and the
    // actions below put the value back: a value set from outside (an
    // assistive technology) moves like a released thumb.
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [bar, window, index](int value) {
        const user::WindowView* w = LookupWindow(window);
        if (!w)
            return;
        {
            // Putting the old position back would otherwise fire valueChanged again and run this
            // handler inside itself.
            const QSignalBlocker block(bar);
            bar->setValue(w->bars[index].pos);
        }
        TheHost().OnNativeScroll(window, index, SB_THUMBPOSITION, value);
        TheHost().OnNativeScroll(window, index, SB_ENDSCROLL, 0);
    });
    // Qt emits this after moving the slider position but before taking it over as the value.
    // Setting the position back therefore cancels the step: with value 10 and a page step of 5 the
    // position is 15 here, returns to 10, and the value never changes.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, window, index](int a) {
        WPARAM code = SB_ENDSCROLL;
        switch (a) {
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                // Dragging reports through sliderMoved; the move that follows
                // a release is undone: the program places the thumb.
                if (!bar->isSliderDown())
                    bar->setSliderPosition(bar->value());
                return;
            default:
                return;
        }
        // The thumb moves only when the program calls SetScrollPos.
        bar->setSliderPosition(bar->value());
        TheHost().OnNativeScroll(window, index, code, 0);
        TheHost().OnNativeScroll(window, index, SB_ENDSCROLL, 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, bar, [window, index](int position) {
        TheHost().OnNativeScroll(window, index, SB_THUMBTRACK, position);
    });
    // Emitted before Qt's SliderMove action for the release, so sliderPosition still holds the
    // place where the thumb was dropped.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, window, index] {
        TheHost().OnNativeScroll(window, index, SB_THUMBPOSITION, bar->sliderPosition());
        TheHost().OnNativeScroll(window, index, SB_ENDSCROLL, 0);
    });
}

}  // namespace

QScrollBar* NewScrollBar(QWidget* frame, HWND window, int bar) {
    auto* b = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, frame);
    b->hide();
    ConnectBar(b, window, bar);
    return b;
}

void ApplyScrollBar(const user::WindowView& w, int bar) {
    Native* n = NativeOf(w);
    if (!n || bar < 0 || bar > 1 || !n->bars[bar])
        return;
    QScrollBar* b = n->bars[bar];
    // Keeps the program's own changes from coming back through valueChanged as scrolling by the
    // user.
    const QSignalBlocker block(b);
    // The range goes first because Qt clamps a value to it: position 50 under an old maximum of 10
    // would end at 10. A maximum below the minimum is raised to it, so 5 to 3 becomes 5 to 5.
    b->setRange(w.bars[bar].min, std::max(w.bars[bar].min, w.bars[bar].max));
    // While the user holds the thumb, it is not pulled from under the pointer.
    if (!b->isSliderDown()) {
        b->setValue(w.bars[bar].pos);
        b->setSliderPosition(w.bars[bar].pos);
    }
    b->setVisible(w.barShown[bar]);
}

}  // namespace qtbackend
