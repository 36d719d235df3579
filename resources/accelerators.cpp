#include "resources/accelerators.h"

#include "app/command_ids.h"
#include "platform/resources.h"

namespace {

// The character entries match the control characters that Ctrl and the
// letter produce; no entry carries a Shift, Ctrl or Alt flag.
constexpr ACCEL kAccTable[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
    {0, 3, IDM_COPY},
    {0, 22, IDM_PASTE},
    {0, 4, IDM_COPYDIB},
};

}  // namespace

void RegisterAccelerators() {
    resources::RegisterAccelerators("AccTable", kAccTable, sizeof kAccTable / sizeof kAccTable[0]);
}
