// The process entry point: starts Qt and the window system, then runs the
// program's WinMain. Kept alone in its file so that test programs with a main
// of their own do not pull it in.
#include "platform/user/backend.h"
#include "platform/user/window.h"

#include <string>

int main(int argc, char** argv) {
    if (!qtbackend::EnsureApplication(argc, argv))
        return 1;
    user::InitWindowSystem();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    static HINSTANCE__ instance{0};
    return WinMain(&instance, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
