// The class table of the window system.
#pragma once

#include "platform/win16.h"

#include <string>

namespace user {

struct ClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    SHORT wndExtra = 0;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool system = false;  // the built-in control and dialog classes
};

const ClassInfo* FindClass(LPCSTR name);
bool AddClass(const ClassInfo& info);
// Every class but the built-in ones.
void RemoveProgramClasses();

}  // namespace user
