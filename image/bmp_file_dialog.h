// The settings that the open and save dialogs share: one "*.BMP" filter, a
// work buffer starting from the current file name, and the title text (the
// application name, " : ", then the file title that the dialog writes).
#pragma once

#include "platform/win16.h"

class DibWindow;

struct BmpFileDialog {
    char title[48];  // 32 characters of the name, " : ", a 12-byte file title
    char file[82];
    OPENFILENAME ofn;
};

void PrepareBmpFileDialog(BmpFileDialog& dialog, const DibWindow& window, DWORD flags);
