// Start-up of the window system.
#pragma once

namespace user {

// Registers the window system with the Qt backend and the built-in classes,
// and connects the graphics library's window contexts and the session's end,
// once, after the Qt application exists.
void InitWindowSystem();

}  // namespace user
