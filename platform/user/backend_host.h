// The window system as the Qt backend calls back into it (Host in backend.h).
#pragma once

namespace user {

// Registers the window system with the backend; at start-up, before any
// window exists.
void InstallBackendHost();

}  // namespace user
