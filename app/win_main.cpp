/*
 * Registers the program's resources before constructing the application object, whose constructor
 * already loads the accelerator table.
 */
#include "app/dib_app.h"
#include "resources/program_resources.h"

SHORT WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR /*cmdLine*/, SHORT cmdShow) {
    RegisterProgramResources();
    SHORT result = 0;
    {
        DibApp app(instance, prevInstance, cmdShow, "Pixmend");
        result = app.Run();
    }
    return result;
}
