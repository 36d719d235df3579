/*
 * Describes the monochrome dialog as constant data and registers it under its name.
 */
#include "resources/mono_dialog.h"

#include "platform/resources.h"

namespace {

// The label must stay directly before the edit field: a static text cannot take the focus, so
// Alt+T passes to the next control, item 131. Ids 130 and 131 are how code reaches the two inputs.
constexpr resources::DialogItem kItems[] = {
    {"STATIC", "&Threshold\n(0-255)", -1, SS_RIGHT | WS_GROUP, 12, 16, 40, 24},
    {"EDIT", "", 131, ES_RIGHT | WS_BORDER | WS_TABSTOP, 56, 20, 24, 12},
    {"BUTTON", "&Dithering", 130, BS_AUTOCHECKBOX | WS_TABSTOP, 96, 20, 48, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 32, 56, 32, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 88, 56, 32, 16},
};

constexpr resources::Dialog kDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    21,
                                    21,
                                    151,
                                    79,
                                    "Monochromatic",
                                    kItems,
                                    sizeof kItems / sizeof kItems[0]};

}  // namespace

void RegisterMonoDialog() {
    resources::RegisterDialog("MonoDlg", &kDialog);
}
