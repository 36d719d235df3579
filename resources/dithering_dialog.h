#pragma once

// The modeless dialog "DitheringDlg": the percentage of rows done and Cancel.
void RegisterDitheringDialog();
