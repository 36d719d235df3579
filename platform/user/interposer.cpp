#include "platform/user/interposer.h"

namespace user {

namespace {

Interposer* g_installed = nullptr;

}  // namespace

Interposer* InstalledInterposer() {
    return g_installed;
}

void InstallInterposer(Interposer* interposer) {
    g_installed = interposer;
}

}  // namespace user
