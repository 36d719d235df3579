#pragma once

// The accelerator table "AccTable": F1, Ctrl+C, Ctrl+V, Ctrl+D; Undo and Redo
// (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z).
void RegisterAccelerators();
