#include "platform/qt/qt_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QString>

namespace qtbackend {

namespace {

Qt::CursorShape QtShape(CursorShape shape) {
    switch (shape) {
        case CursorShape::Wait:
            return Qt::WaitCursor;
        case CursorShape::IBeam:
            return Qt::IBeamCursor;
        case CursorShape::Cross:
            return Qt::CrossCursor;
        case CursorShape::Hidden:
            return Qt::BlankCursor;
        case CursorShape::Arrow:
            break;
    }
    return Qt::ArrowCursor;
}

// Cursor requests wait in the connection to the display until the next
// event-loop pass; a long command pumps nothing, so push them out now.
void Flush() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QGuiApplication::sync();
}

}  // namespace

void ShowCursorShape(CursorShape shape) {
    if (!qGuiApp)
        return;
    if (shape == CursorShape::Arrow) {
        if (!QGuiApplication::overrideCursor())
            return;
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(QCursor(QtShape(shape)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(QtShape(shape)));
    }
    Flush();
}

}  // namespace qtbackend
