// ChooseColor: the colour chooser over its owner, with the caller's 16
// custom colours in and, after OK, out again.

#include "platform/qt/qt_color_dialog.h"
#include "platform/user/interposer.h"
#include "platform/user/modal_loop.h"

#include <algorithm>
#include <new>
#include <optional>

namespace {

constexpr COLORREF kRgbMask = 0x00FFFFFFu;

// The custom colours change only when the answer is a colour.
std::optional<COLORREF> AskStandIn(HWND owner, const user::Interposer::ColorAnswer& answerer,
                                   COLORREF (&custom)[16]) {
    COLORREF offered[16];
    std::copy(std::begin(custom), std::end(custom), std::begin(offered));
    std::optional<COLORREF> answer;
    bool asked = false;
    user::RunModalLoop(owner, [&]() {
        // The loop may test its condition more than once; the flag keeps the answerer from being
        // asked again.
        if (!asked) {
            asked = true;
            answer = answerer(offered);
        }
        return true;
    });
    if (answer)
        std::copy(std::begin(offered), std::end(offered), std::begin(custom));
    return answer;
}

std::optional<COLORREF> AskUser(HWND owner, COLORREF initial, COLORREF (&custom)[16]) {
    bool closed = false;
    auto dialog = qtbackend::QtColorDialog::Open(owner, initial, custom, [&closed]() {
        closed = true;
        // The empty message gives a waiting loop something to wake up for, so that it tests the
        // condition again and sees `closed`.
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    if (!dialog)
        return std::nullopt;
    user::RunModalLoop(owner, [&]() { return closed || dialog->Finished(); });
    if (!dialog->Finished())
        dialog->Cancel();  // the loop ended on WM_QUIT
    const std::optional<COLORREF> choice = dialog->Choice();
    // After a cancel the dialog's edits to the custom colours are dropped.
    if (choice)
        dialog->ReadCustom(custom);
    return choice;
}

}  // namespace

// The caller's structure is written only after a colour was chosen: a dead owner window, a cancel
// and a lack of memory return FALSE with it unchanged.
BOOL ChooseColor(CHOOSECOLOR* cc) {
    if (!cc)
        return FALSE;
    if (cc->hwndOwner && !IsWindow(cc->hwndOwner))
        return FALSE;
    // Without CC_RGBINIT the chooser starts at black and rgbResult is not read. The mask clears
    // the top byte: 0x12345678 becomes 0x00345678.
    const COLORREF initial = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & kRgbMask) : 0;
    // A caller without custom colours has 16 black ones offered, and changes to them are dropped
    // at the end.
    COLORREF custom[16] = {};
    if (cc->lpCustColors) {
        for (int i = 0; i < 16; ++i)
            custom[i] = cc->lpCustColors[i] & kRgbMask;
    }
    std::optional<COLORREF> choice;
    try {
        user::Interposer* interposer = user::InstalledInterposer();
        // An installed interposer may still return an empty answerer, and then the real dialog
        // opens.
        const user::Interposer::ColorAnswer answerer =
            interposer ? interposer->ColorChooserOpens(cc->hwndOwner, initial) : nullptr;
        choice = answerer ? AskStandIn(cc->hwndOwner, answerer, custom)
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
