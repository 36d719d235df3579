// MessageBox: a modal box of text with a row of buttons, run by our own
// modal loop so that the owner keeps getting its messages (paints, timers).

#include "platform/qt/qt_message_box.h"
#include "platform/user/interposer.h"
#include "platform/user/modal_loop.h"

#include <new>
#include <string>
#include <vector>

namespace {

struct Buttons {
    std::vector<SHORT> ids;  // in order, the first is the default
    SHORT escape;            // Escape and the close box
};

Buttons ButtonsFor(UINT style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, IDCANCEL}, IDCANCEL};
        case MB_YESNOCANCEL:
            return {{IDYES, IDNO, IDCANCEL}, IDCANCEL};
        case MB_YESNO:
            return {{IDYES, IDNO}, IDNO};
        default:
            return {{IDOK}, IDOK};
    }
}

qtbackend::BoxIcon IconFor(UINT style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONSTOP:
            return qtbackend::BoxIcon::Stop;
        case MB_ICONQUESTION:
            return qtbackend::BoxIcon::Question;
        case MB_ICONEXCLAMATION:
            return qtbackend::BoxIcon::Exclamation;
        case MB_ICONINFORMATION:
            return qtbackend::BoxIcon::Information;
        default:
            return qtbackend::BoxIcon::None;
    }
}

}  // namespace

SHORT MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (owner && !IsWindow(owner))
        return 0;
    try {
        const Buttons buttons = ButtonsFor(style);
        const std::string shownText = text ? text : "";
        const std::string shownCaption = caption ? caption : "Error";
        user::Interposer* interposer = user::InstalledInterposer();
        const user::Interposer::ButtonAnswer answerer =
            interposer ? interposer->MessageBoxOpens(owner, shownText, shownCaption, style)
                       : nullptr;

        bool closed = false;
        auto box = qtbackend::QtMessageBox::Open(owner, shownText, shownCaption, IconFor(style),
                                                 buttons.ids, buttons.escape, [&closed]() {
                                                     closed = true;
                                                     PostMessage(nullptr, WM_NULL, 0, 0);
                                                 });
        if (!box)
            return 0;

        bool answered = !answerer;
        user::RunModalLoop(owner, [&]() {
            if (!answered && !closed) {
                answered = true;
                const SHORT answer = answerer();
                if (!box->Press(answer))
                    box->Dismiss();
            }
            return closed || box->Finished();
        });
        // The loop also ends on WM_QUIT; the box then goes as Escape takes it.
        if (!box->Finished())
            box->Dismiss();
        return box->Result();
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
