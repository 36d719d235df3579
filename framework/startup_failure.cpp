/*
 * Reports a fatal start-up error and exits once the box closes.
 */
#include "framework/startup_failure.h"

#include <cstdlib>

void StartupFailure(LPCSTR text, LPCSTR caption) {
    MessageBox(nullptr, text, caption, MB_ICONSTOP);
    std::exit(1);
}
