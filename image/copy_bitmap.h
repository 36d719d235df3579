#pragma once

class DibWindow;

// Puts the image on the clipboard as a device bitmap (CF_BITMAP).
void CopyBitmap(DibWindow* window);
