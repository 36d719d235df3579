// Start-up of the window system: its calls from the Qt backend, the built-in
// classes and the window contexts of the graphics library.
#include "platform/user/window_system.h"

#include "platform/user/backend_host.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/end_session.h"
#include "platform/user/painting.h"
#include "platform/user/window_class.h"

#include <cstdint>

namespace user {

namespace {

// Prepares the window system in one pass that InitWindowSystem runs at most once. The control
// classes and the dialog class enter the class table first, marked as system so that
// UnregisterClass and RemoveProgramClasses leave them in place; the hooks for window contexts and
// session end follow.
void RegisterSystemClasses() {
    static const char* const kControls[] = {"BUTTON", "EDIT", "STATIC"};
    for (const char* name : kControls) {
        ClassInfo info;
        info.name = name;
        info.proc = &ControlProc;
        info.system = true;
        AddClass(info);
    }
    ClassInfo dialog;
    dialog.name = kDialogClass;
    dialog.proc = &DialogProc;
    dialog.wndExtra = 0;
    // Not a real brush but a colour index plus one, here 15 + 1 = 16.
    dialog.background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    dialog.system = true;
    AddClass(dialog);
}

}  // namespace

void InitWindowSystem() {
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallBackendHost();
    RegisterSystemClasses();
    InstallWindowDCProvider();
    InstallEndSession();
}

}  // namespace user
