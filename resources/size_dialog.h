#pragma once

// The dialog "SizeDlg": the new width and height, the mirror boxes and the
// stretch mode.
void RegisterSizeDialog();
