#pragma once

class DibWindow;

// Stretches, shrinks or mirrors the image to a size chosen in a dialog.
void ChangeSize(DibWindow* window);
