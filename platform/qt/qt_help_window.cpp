#include "platform/qt/qt_help_window.h"

#include "platform/qt/qt_strings.h"
#include "platform/qt/widget_of.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWindow>

#include <algorithm>
#include <new>

namespace qtbackend {

namespace {

// A main window around the browser: screen readers see a window, not the
// browser's text alone.
QPointer<QMainWindow>& Window() {
    // The QPointer turns null if the window is destroyed, and EnsureWindow() then builds a new
    // one.
    static QPointer<QMainWindow> window;
    return window;
}

// The window the help was asked from, active again when Escape closes it.
HWND& Owner() {
    static HWND owner = nullptr;
    return owner;
}

void Close(QMainWindow* window) {
    // Read before hiding, since a hidden window is no longer active. The owner is activated only
    // if help had the focus; otherwise closing it would pull the user out of another window.
    const bool active = window->isActiveWindow();
    window->hide();
    if (QWidget* owner = active ? TopLevelWidgetOf(Owner()) : nullptr)
        owner->activateWindow();
}

QTextBrowser* Browser() {
    QMainWindow* window = Window();
    // The cast relies on EnsureWindow() having made a QTextBrowser the central widget.
    return window ? static_cast<QTextBrowser*>(window->centralWidget()) : nullptr;
}

QTextBrowser* EnsureWindow() {
    QPointer<QMainWindow>& window = Window();
    if (!window) {
        // A dialog to the window system, so that it can be transient for its
        // owner (X writes that only for dialogs), with the buttons of a window.
        window = new QMainWindow(nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint |
                                              Qt::WindowCloseButtonHint);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        auto* browser = new QTextBrowser(window);
        browser->setOpenExternalLinks(true);
        // A document the caret moves through, line by line, as screen
        // readers read it.
        browser->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
        window->setCentralWidget(browser);
        window->resize(560, 480);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QMainWindow* w = window;
        QObject::connect(escape, &QShortcut::activated, w, [w] { Close(w); });
    }
    return Browser();
}

// Beside the owner: to its right where the screen has room, else to its
// left, else as far right as the screen allows; level with its top.
void PlaceBeside(QMainWindow* window, HWND owner) {
    // On a screen 1920 wide, with help 560 wide: an owner spanning 1000 to 1599 leaves no room at
    // 1600, so x becomes 1000 - 560 = 440. An owner spanning 300 to 1499 has no room on its left
    // either, and x becomes 1920 - 560 = 1360.
    const QWidget* o = TopLevelWidgetOf(owner);
    const QScreen* screen = o ? o->screen() : window->screen();
    if (!o || !screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect beside = o->frameGeometry();
    const int width = window->frameGeometry().width();
    const int height = window->frameGeometry().height();
    int x = beside.right() + 1;
    if (x + width > room.right() + 1)
        x = beside.left() - width;
    if (x < room.left())
        x = std::max(room.left(), room.right() + 1 - width);
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // taller than the screen; std::clamp is undefined for such bounds.
    const int y =
        std::clamp(beside.top(), room.top(), std::max(room.top(), room.bottom() + 1 - height));
    window->move(x, y);
}

// Transient for the owner's window, which it then stays above.
void KeepAbove(QMainWindow* window, HWND owner) {
    QWidget* o = TopLevelWidgetOf(owner);
    QWindow* above = o ? o->windowHandle() : nullptr;
    window->winId();  // the native window, for its handle
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(above);
}

void Raise(QTextBrowser* browser, HWND owner, std::string_view title) {
    QMainWindow* window = Window();
    Owner() = owner;
    window->setWindowTitle(FromUtf8(title));
    KeepAbove(window, owner);
    if (!window->isVisible())
        PlaceBeside(window, owner);
    window->show();
    window->raise();
    window->activateWindow();
    browser->setFocus(Qt::OtherFocusReason);
}

}  // namespace

std::string ShowHelpPage(HWND owner, std::string_view title, std::string_view html,
                         std::string_view folder) {
    try {
        QTextBrowser* browser = EnsureWindow();
        // Set before the HTML, so that relative names in the page can be resolved against the
        // folder.
        browser->setSearchPaths(QStringList{FromLocalPath(folder)});
        browser->setHtml(FromUtf8(html));
        Raise(browser, owner, title);
        return ToUtf8(browser->toPlainText());
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

std::string ShowHelpMessage(HWND owner, std::string_view title, std::string_view message) {
    try {
        QTextBrowser* browser = EnsureWindow();
        // Plain text, so markup characters in the message appear literally.
        browser->setPlainText(FromUtf8(message));
        Raise(browser, owner, title);
        return ToUtf8(browser->toPlainText());
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

void CloseHelpWindow() {
    // Unlike Escape, this leaves the choice of the next active window alone.
    if (QMainWindow* window = Window())
        window->hide();
}

bool HelpWindowVisible() {
    const QMainWindow* window = Window();
    return window && window->isVisible();
}

}  // namespace qtbackend
