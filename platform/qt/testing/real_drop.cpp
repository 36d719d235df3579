/*
 * Plays a file manager's drag by sending enter, move and drop events in turn to the top-level's
 * QWindow, so Qt itself finds the widget under the point. Each step goes ahead only if the one
 * before was accepted; g_lastAction keeps the outcome for LastDropAction until the next call.
 */
#include "platform/qt/testing/real_drop.h"

#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace qtbackend::testing {

namespace {

std::string g_lastAction;

std::string ActionName(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return "copy";
        case Qt::LinkAction:
            return "link";
        case Qt::MoveAction:
            return "move";
        default:
            return "";
    }
}

}  // namespace

bool DropRealUrls(HWND window, const std::vector<std::string>& urls) {
    // Cleared before any early return, so a refused or undeliverable drag leaves no older action
    // behind.
    g_lastAction.clear();
    const user::WindowView* w = LookupWindow(window);
    const auto* n = w ? static_cast<const Native*>(w->native) : nullptr;
    QWidget* target = n ? n->client : nullptr;
    if (!target || !target->isVisible())
        return false;
    QWidget* top = target->window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle)
        return false;
    QList<QUrl> list;
    for (const std::string& u : urls)
        list.append(QUrl(QString::fromUtf8(u.c_str())));
    QMimeData data;
    data.setUrls(list);
    // The events go to the top-level's handle, so the point must be in its coordinates, not the
    // client's.
    const QPoint at = target->mapTo(top, target->rect().center());
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted())
        QApplication::sendEvent(handle, &move);
    // A refused drag still ends with a leave event, so widgets that reacted to the enter can drop
    // their drag state.
    if (!enter.isAccepted() || !move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(handle, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
    if (drop.isAccepted())
        g_lastAction = ActionName(drop.dropAction());
    return drop.isAccepted();
}

std::string LastDropAction() {
    return g_lastAction;
}

}  // namespace qtbackend::testing
