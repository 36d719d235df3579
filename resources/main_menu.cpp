/*
 * Describes the main menu as one flat constant array, whose flags carry the nesting, and registers
 * it under its name.
 */
#include "resources/main_menu.h"

#include "app/command_ids.h"
#include "platform/resources.h"

namespace {

// An MF_POPUP entry opens a submenu that runs to the next plain entry with MF_END, so an item
// added at the end must take that flag over. On "&Help" the flag closes the menu bar itself. The
// text after \t is only a label; the keys come from the accelerator table.
constexpr resources::MenuItem kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, IDM_OPEN, "&Open..."},
    {MF_STRING, IDM_SAVE, "&Save"},
    {MF_STRING, IDM_SAVEAS, "Save &as..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, IDM_UNDO, "&Undo\tCtrl+Z"},
    {MF_STRING, IDM_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_COPY, "&Copy\tCtrl-C"},
    {MF_STRING, IDM_COPYDIB, "Copy &DIB\tCtrl-D"},
    {MF_STRING, IDM_PASTE, "&Paste\tCtrl-V"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_SIZE, "Change &size..."},
    {MF_STRING, IDM_PALETTE, "Change pa&lette..."},
    {MF_STRING, IDM_INVERT, "&Invert colors"},
    {MF_STRING | MF_END, IDM_MONO, "&Monochromatic..."},
    {MF_POPUP, 0, "&View"},
    {MF_STRING, IDM_NORMAL, "&Normal size"},
    {MF_STRING, IDM_ZOOM200, "Zoom &200%"},
    {MF_STRING, IDM_ZOOM400, "Zoom &400%"},
    {MF_STRING, IDM_SHRINK50, "&Shrink 50%"},
    {MF_STRING | MF_END, IDM_FIT, "&Fit in window"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING, IDM_HELP, "&Contents"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_ABOUT, "&About..."},
};

}  // namespace

void RegisterMainMenu() {
    resources::RegisterMenu("MainMenu", kMainMenu, sizeof kMainMenu / sizeof kMainMenu[0]);
}
