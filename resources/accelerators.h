#pragma once

// The accelerator table "AccTable": F1, Ctrl+C, Ctrl+V, Ctrl+D.
void RegisterAccelerators();
