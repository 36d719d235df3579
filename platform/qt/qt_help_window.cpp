#include "platform/qt/qt_help_window.h"

#include "platform/qt/qt_strings.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>

#include <new>

namespace qtbackend {

namespace {

QPointer<QTextBrowser>& Window() {
    static QPointer<QTextBrowser> window;
    return window;
}

QTextBrowser* EnsureWindow() {
    QPointer<QTextBrowser>& window = Window();
    if (!window) {
        window = new QTextBrowser();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setOpenExternalLinks(true);
        window->resize(560, 480);
    }
    return window;
}

void Raise(QTextBrowser* window, std::string_view title) {
    window->setWindowTitle(FromUtf8(title));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

std::string ShowHelpPage(std::string_view title, std::string_view html, std::string_view folder) {
    try {
        QTextBrowser* window = EnsureWindow();
        window->setSearchPaths(QStringList{FromLocalPath(folder)});
        window->setHtml(FromUtf8(html));
        Raise(window, title);
        return ToUtf8(window->toPlainText());
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

std::string ShowHelpMessage(std::string_view title, std::string_view message) {
    try {
        QTextBrowser* window = EnsureWindow();
        window->setPlainText(FromUtf8(message));
        Raise(window, title);
        return ToUtf8(window->toPlainText());
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

void CloseHelpWindow() {
    QPointer<QTextBrowser>& window = Window();
    if (window)
        window->hide();
}

bool HelpWindowVisible() {
    const QPointer<QTextBrowser>& window = Window();
    return window && window->isVisible();
}

}  // namespace qtbackend
