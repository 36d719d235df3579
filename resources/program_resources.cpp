#include "resources/program_resources.h"

#include "resources/accelerators.h"
#include "resources/main_icon.h"
#include "resources/main_menu.h"

void RegisterProgramResources() {
    RegisterMainMenu();
    RegisterAccelerators();
    RegisterMainIcon();
}
