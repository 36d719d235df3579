// ChooseColor: the colour chooser over its owner, with the caller's 16
// custom colours in and, after OK, out again.

#include "platform/qt/qt_color_dialog.h"
#include "platform/user/automation_parts.h"
#include "platform/user/modal_loop.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

// Gets one colour choice and writes it back to the caller's structure after a choice was made.
// ChooseColor checks the owner, copies the custom colours into a local array and hands that to
// AskHandler when a chooseColor handler is set, otherwise to AskUser. Both wait in
// user::RunModalLoop and return an empty optional for no choice, in which case neither copies new
// custom colours back. The caller's fields are written last, so a refusal or failure leaves them
// as they were.
constexpr COLORREF kRgbMask = 0x00FFFFFFu;

std::optional<COLORREF> AskHandler(HWND owner, COLORREF initial, COLORREF (&custom)[16]) {
    const auto handler = user::Modal().chooseColor;  // may replace itself while it runs
    automation::ChooseColorCall call{owner, initial, {}};
    std::copy(std::begin(custom), std::end(custom), std::begin(call.custom));
    std::optional<COLORREF> answer;
    bool asked = false;
    user::RunModalLoop(owner, [&]() {
        // The loop may test this condition more than once; the flag keeps the handler to a single
        // run.
        if (!asked) {
            asked = true;
            answer = handler(call);
        }
        return true;
    });
    if (answer)
        std::copy(std::begin(call.custom), std::end(call.custom), std::begin(custom));
    return answer;
}

std::optional<COLORREF> AskUser(HWND owner, COLORREF initial, COLORREF (&custom)[16]) {
    bool closed = false;
    // The posted WM_NULL gives the loop a message to wake on, so that it tests `closed` again.
    auto dialog = qtbackend::QtColorDialog::Open(owner, initial, custom, [&closed]() {
        closed = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    if (!dialog)
        return std::nullopt;
    user::RunModalLoop(owner, [&]() { return closed || dialog->Finished(); });
    if (!dialog->Finished())
        dialog->Cancel();  // the loop ended on WM_QUIT
    const std::optional<COLORREF> choice = dialog->Choice();
    if (choice)
        dialog->ReadCustom(custom);
    return choice;
}

}  // namespace

BOOL ChooseColor(CHOOSECOLOR* cc) {
    if (!cc)
        return FALSE;
    if (cc->hwndOwner && !IsWindow(cc->hwndOwner))
        return FALSE;
    // Without CC_RGBINIT, rgbResult is not read and the chooser starts from black.
    const COLORREF initial = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & kRgbMask) : 0;
    COLORREF custom[16] = {};
    if (cc->lpCustColors) {
        for (int i = 0; i < 16; ++i)
            custom[i] = cc->lpCustColors[i] & kRgbMask;
    }
    std::optional<COLORREF> choice;
    try {
        choice = user::Modal().chooseColor ? AskHandler(cc->hwndOwner, initial, custom)
                                           : AskUser(cc->hwndOwner, initial, custom);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (!choice)
        return FALSE;
    cc->rgbResult = *choice & kRgbMask;
    if (cc->lpCustColors)
        std::copy(std::begin(custom), std::end(custom), cc->lpCustColors);
    return TRUE;
}
