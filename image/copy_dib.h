#pragma once

class DibWindow;

// Puts a copy of the image block on the clipboard (CF_DIB).
void CopyDib(DibWindow* window);
