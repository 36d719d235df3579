/*
 * Runs the registration function of each resource in turn, so that one call covers them all; a new
 * resource needs its call added here.
 */
#include "resources/program_resources.h"

#include "resources/accelerators.h"
#include "resources/dithering_dialog.h"
#include "resources/main_icon.h"
#include "resources/main_menu.h"
#include "resources/mono_dialog.h"
#include "resources/palette_dialog.h"
#include "resources/size_dialog.h"

void RegisterProgramResources() {
    RegisterMainMenu();
    RegisterAccelerators();
    RegisterMainIcon();
    RegisterSizeDialog();
    RegisterPaletteDialog();
    RegisterMonoDialog();
    RegisterDitheringDialog();
}
