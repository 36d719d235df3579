#pragma once

// The dialog "MonoDlg": the threshold of the black-and-white conversion and
// the choice of dithering instead.
void RegisterMonoDialog();
