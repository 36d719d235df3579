#pragma once

// The dialog "PaletteDlg": the owner-drawn colour grid, Ok, Cancel and
// "&Solid colors".
void RegisterPaletteDialog();
