#pragma once

class DibWindow;

// Edits the colour table entry by entry in a dialog.
void ChangePalette(DibWindow* window);
