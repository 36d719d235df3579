#pragma once

class DibWindow;

// Makes the clipboard's image (CF_DIB, else CF_BITMAP) the document.
void PasteBitmap(DibWindow* window);
