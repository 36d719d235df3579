// Start-up of a process that runs the program: Qt and the window system, then
// WinMain. The program's main calls it; tests call it too.
#pragma once

namespace user {

// Any command line is accepted: WinMain gets its text and Qt never sees it.
int RunProgram(int argc, char** argv);

}  // namespace user
