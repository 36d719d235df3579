// The mouse cursor shape over every window of the program.
#pragma once

namespace qtbackend {

enum class CursorShape { Arrow, Wait, IBeam, Cross, Hidden };

// Shows `shape` at once, also while no events are processed; Arrow gives
// back each window's own cursor.
void ShowCursorShape(CursorShape shape);

}  // namespace qtbackend
