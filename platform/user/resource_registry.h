// Lookup of registered resources by name (a string, or a small integer id).
#pragma once

#include "platform/resources.h"

#include <cstddef>

namespace user {

struct MenuResource {
    const resources::MenuItem* items = nullptr;
    std::size_t count = 0;
};
struct AccelResource {
    const ACCEL* entries = nullptr;
    std::size_t count = 0;
};

const MenuResource* FindMenuResource(LPCSTR name);
const AccelResource* FindAccelResource(LPCSTR name);
const resources::Icon* FindIconResource(LPCSTR name);
const resources::Dialog* FindDialogResource(LPCSTR name);

}  // namespace user

namespace user {
// The table behind an accelerator handle; null for a foreign one.
const AccelResource* LookupAccel(HACCEL accel);
// The registered icon behind an icon handle; null for another one.
const resources::Icon* LookupIcon(HICON icon);
}  // namespace user
