/*
 * Describes a dialog of edit fields, check boxes and radio buttons as constant tables and
 * registers a pointer to that static data.
 */
#include "resources/size_dialog.h"

#include "platform/resources.h"

namespace {

// A control with both flags starts a group of its own and is a Tab stop.
constexpr DWORD kGroupTab = WS_GROUP | WS_TABSTOP;

// Order matters: a label's mnemonic moves the focus to the control after it. Items 111 and 112
// lack WS_GROUP, so the arrow keys move among the three radio buttons. BS_RADIOBUTTON does not
// check itself; the dialog procedure must.
constexpr resources::DialogItem kItems[] = {
    {"STATIC", "&X Size", -1, SS_SIMPLE | WS_GROUP, 8, 9, 24, 16},
    {"EDIT", "", 100, ES_RIGHT | WS_BORDER | kGroupTab, 40, 8, 33, 12},
    {"STATIC", "&Y Size", -1, SS_SIMPLE | WS_GROUP, 8, 32, 25, 16},
    {"EDIT", "", 101, ES_RIGHT | WS_BORDER | kGroupTab, 40, 32, 33, 12},
    {"BUTTON", "Ok", IDOK, BS_DEFPUSHBUTTON | kGroupTab, 52, 80, 32, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | kGroupTab, 128, 80, 32, 16},
    {"BUTTON", "&Horiz. mirror", 102, BS_AUTOCHECKBOX | kGroupTab, 80, 8, 56, 12},
    {"BUTTON", "&Vert. mirror", 103, BS_AUTOCHECKBOX | kGroupTab, 80, 32, 56, 12},
    {"BUTTON", "&Stretch mode", -1, BS_GROUPBOX | WS_GROUP, 140, 4, 56, 68},
    {"BUTTON", "&AND", 110, BS_RADIOBUTTON | kGroupTab, 148, 20, 36, 12},
    {"BUTTON", "&OR", 111, BS_RADIOBUTTON, 148, 36, 36, 12},
    {"BUTTON", "&Delete", 112, BS_RADIOBUTTON, 148, 52, 36, 12},
};

constexpr resources::Dialog kSizeDlg{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                     16,
                                     43,
                                     207,
                                     105,
                                     "Change Size",
                                     kItems,
                                     sizeof kItems / sizeof kItems[0]};

}  // namespace

void RegisterSizeDialog() {
    resources::RegisterDialog("SizeDlg", &kSizeDlg);
}
