#include "resources/palette_dialog.h"

#include "platform/resources.h"

namespace {

constexpr resources::DialogItem kItems[] = {
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 88, 40, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 64, 88, 40, 16},
    // A tab stop, so that the grid can be used from the keyboard; its text names
    // it for screen readers (the grid draws none).
    {"BUTTON", "Colors", 120, BS_OWNERDRAW | WS_TABSTOP, 8, 8, 176, 72},
    {"BUTTON", "&Solid colors", 121, BS_PUSHBUTTON | WS_TABSTOP, 136, 88, 48, 16},
};

constexpr resources::Dialog kPaletteDlg{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                        38,
                                        35,
                                        192,
                                        115,
                                        "Change Palette",
                                        kItems,
                                        sizeof kItems / sizeof kItems[0]};

}  // namespace

void RegisterPaletteDialog() {
    resources::RegisterDialog("PaletteDlg", &kPaletteDlg);
}
