// The desktop's session manager: its request to end the session reaches the
// window system through `endSession`, which answers whether it may end.
#pragma once

namespace qtbackend {

// Safe to call more than once and before the Qt application exists (the
// hook is then connected when it is made).
void InstallSessionHook(bool (*endSession)());

}  // namespace qtbackend
