#pragma once

// The accelerator table "AccTable": F1, Ctrl+C, Ctrl+V, Ctrl+D; Undo and Redo
// (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z); zoom in and out (Ctrl+Plus or Ctrl+=,
// Ctrl+Minus) and Normal size (Ctrl+0).
void RegisterAccelerators();
