/*
 * Describes the progress dialog as constant data and registers it under its name.
 */
#include "resources/dithering_dialog.h"

#include "platform/resources.h"

namespace {

// Order here is not order on screen: by x the texts read "done:", the number, "%". Item 140 starts
// empty and has its own id so that its text can be set; the fixed texts share -1.
constexpr resources::DialogItem kItems[] = {
    {"STATIC", "", 140, SS_RIGHT | WS_GROUP, 52, 16, 28, 8},
    {"STATIC", "% ", -1, SS_LEFT | WS_GROUP, 84, 16, 8, 8},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 36, 39, 44, 16},
    {"STATIC", "done:", -1, SS_RIGHT | WS_GROUP, 24, 16, 24, 8},
};

constexpr resources::Dialog kDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    18,
                                    18,
                                    116,
                                    62,
                                    "Dithering in progress",
                                    kItems,
                                    sizeof kItems / sizeof kItems[0]};

}  // namespace

void RegisterDitheringDialog() {
    resources::RegisterDialog("DitheringDlg", &kDialog);
}
