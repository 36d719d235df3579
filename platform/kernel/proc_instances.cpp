// Procedure instances. A flat address space needs no thunk that loads a data
// segment, so an instance is the procedure itself.
#include "platform/win16.h"

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE /*instance*/) {
    return proc;
}

void FreeProcInstance(FARPROC /*proc*/) {}
