#include "resources/accelerators.h"

#include "app/command_ids.h"
#include "platform/resources.h"

namespace {

// The character entries match the control characters that Ctrl and the
// letter produce. The keys after them are virtual keys with Ctrl, so that
// Shift tells Ctrl+Shift+Z from Ctrl+Z; plus is Shift and "=" on many
// keyboards, so it is taken with and without Shift.
constexpr ACCEL kAccTable[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
    {0, 3, IDM_COPY},
    {0, 22, IDM_PASTE},
    {0, 4, IDM_COPYDIB},
    {FVIRTKEY | FCONTROL, 'Z', IDM_UNDO},
    {FVIRTKEY | FCONTROL, 'Y', IDM_REDO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', IDM_REDO},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS, IDM_ZOOMIN},
    {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, IDM_ZOOMIN},
    {FVIRTKEY | FCONTROL, VK_ADD, IDM_ZOOMIN},
    {FVIRTKEY | FCONTROL, VK_OEM_MINUS, IDM_ZOOMOUT},
    {FVIRTKEY | FCONTROL, VK_SUBTRACT, IDM_ZOOMOUT},
    {FVIRTKEY | FCONTROL, '0', IDM_NORMAL},
};

}  // namespace

void RegisterAccelerators() {
    resources::RegisterAccelerators("AccTable", kAccTable, sizeof kAccTable / sizeof kAccTable[0]);
}
