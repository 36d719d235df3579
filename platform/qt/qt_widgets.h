// The Qt widgets behind a window: the outer widget (frame, border, bars, menu
// bar), the client area that shows the backing store, or a control widget.
#pragma once

#include "platform/user/window_view.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>

class QAbstractButton;
class QGroupBox;
class QLineEdit;
class QMenuBar;
class QScrollBar;

namespace qtbackend {

// Shows the backing store of its window; its mouse input becomes messages.
// Its class name picks its accessible interface.
class ClientArea : public QWidget {
    Q_OBJECT

  public:
    ClientArea(QWidget* parent, HWND window);
    HWND window() const { return window_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void PaintSurface(QPainter& painter, const QRect& all);
    // An owner-drawn control draws no focus mark of its own: while it has
    // the focus, and once the keyboard moves about its window, a frame
    // shows where the keyboard is.
    bool IsOwnerDrawn() const;

    HWND window_;
};

// A static text control's label; its class name picks its accessible
// interface.
class StaticLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;
    // When its text last changed on the screen, and whether a newer text
    // waits to be shown.
    QElapsedTimer shown;
    bool due = false;
};

// The outer widget of a window: border, client area, bars and menu bar. A
// top-level frame with an owner is a Qt window parented to the owner's
// frame, so the window manager keeps it above that window.
class Frame : public QWidget {
    Q_OBJECT

  public:
    Frame(QWidget* parent, QWidget* owner, HWND window, bool border, bool dialog);
    HWND window() const { return window_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    HWND window_;
    bool border_;
};

struct Native {
    Frame* frame = nullptr;
    ClientArea* client = nullptr;
    QScrollBar* bars[2] = {nullptr, nullptr};
    QMenuBar* menuBar = nullptr;
    QWidget* control = nullptr;
    QAbstractButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* label = nullptr;
    QGroupBox* group = nullptr;
    QWidget* Outer() const { return frame ? static_cast<QWidget*>(frame) : control; }
};

// Whether `w` is an owner-drawn button (null: no).
bool OwnerDrawn(const user::WindowView* w);

// The widgets of a window; null before they are made.
inline Native* NativeOf(const user::WindowView& w) {
    return static_cast<Native*>(w.native);
}

// The window a widget stands for (the widget or its nearest tagged ancestor).
HWND WindowOfWidget(const QObject* object, bool walk);

}  // namespace qtbackend
