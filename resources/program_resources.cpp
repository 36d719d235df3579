#include "resources/program_resources.h"

#include "resources/accelerators.h"
#include "resources/dithering_dlg.h"
#include "resources/main_icon.h"
#include "resources/main_menu.h"
#include "resources/mono_dlg.h"

void RegisterProgramResources() {
    RegisterMainMenu();
    RegisterAccelerators();
    RegisterMainIcon();
    RegisterMonoDlg();
    RegisterDitheringDlg();
}
