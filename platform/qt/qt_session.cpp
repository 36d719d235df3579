#include "platform/qt/qt_session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

namespace qtbackend {

namespace {

bool (*g_endSession)() = nullptr;
bool g_connected = false;

void Connect() {
    if (g_connected || !qGuiApp || !g_endSession)
        return;
    g_connected = true;
    QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
        [](QSessionManager& manager) {
            // The windows' prompts are message boxes.
            manager.allowsInteraction();
            if (g_endSession && !g_endSession())
                manager.cancel();
        },
        Qt::DirectConnection);
}

}  // namespace

void InstallSessionHook(bool (*endSession)()) {
    g_endSession = endSession;
    Connect();
}

// Covers a hook installed before the application object was made.
Q_COREAPP_STARTUP_FUNCTION(Connect)

}  // namespace qtbackend
