// The process entry point. Kept alone in its file so that test programs with
// a main of their own do not pull it in.
#include "platform/user/runtime.h"

int main(int argc, char** argv) {
    return user::RunProgram(argc, argv);
}
