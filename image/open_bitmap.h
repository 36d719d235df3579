#pragma once

class DibWindow;

// File Open: lets the user choose a .BMP file, discards the current image,
// reads the file into a new packed DIB block and makes it the document. Every
// outcome ends with a notice to the view.
void OpenBitmap(DibWindow* window);
