/*
 * Holds the one pointer through which the backend reaches the window system: the lookups answer
 * null until SetHost has run, while TheHost needs it set.
 */
#include "platform/qt/qt_host.h"

namespace qtbackend {

namespace {

Host* g_host = nullptr;

}  // namespace

void SetHost(Host& host) {
    g_host = &host;
}

bool HostRegistered() {
    return g_host != nullptr;
}

Host& TheHost() {
    return *g_host;
}

const user::WindowView* LookupWindow(HWND window) {
    return g_host ? g_host->Lookup(window) : nullptr;
}

const user::MenuView* LookupMenu(HMENU menu) {
    return g_host ? g_host->LookupMenu(menu) : nullptr;
}

}  // namespace qtbackend
