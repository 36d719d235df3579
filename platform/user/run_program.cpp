// Start-up of the program's process: the command line for WinMain, Qt, the
// window system.
#include "platform/user/runtime.h"

#include "platform/user/backend.h"
#include "platform/user/clipboard.h"
#include "platform/user/window_system.h"

#include <new>
#include <string>

namespace user {

int RunProgram(int argc, char** argv) {
    std::string commandLine;
    try {
        for (int i = 1; i < argc && argv && argv[i]; ++i) {
            if (i > 1)
                commandLine += ' ';
            commandLine += argv[i];
        }
    } catch (const std::bad_alloc&) {
        commandLine.clear();
    }
    if (!qtbackend::EnsureApplication(argc, argv))
        return 1;
    InitWindowSystem();
    StartClipboard();
    static HINSTANCE__ instance{0};
    return WinMain(&instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
}

}  // namespace user
