/*
 * Gathers the separate registration functions into one call, so that a single step before any
 * lookup by name makes all of them available.
 */
#include "resources/program_resources.h"

#include "resources/accelerators.h"
#include "resources/dithering_dlg.h"
#include "resources/main_icon.h"
#include "resources/main_menu.h"
#include "resources/mono_dlg.h"
#include "resources/palette_dialog.h"
#include "resources/size_dialog.h"

void RegisterProgramResources() {
    RegisterMainMenu();
    RegisterAccelerators();
    RegisterMainIcon();
    RegisterSizeDialog();
    RegisterPaletteDialog();
    RegisterMonoDlg();
    RegisterDitheringDlg();
}
