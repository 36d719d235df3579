// Dialog items: lookup by identifier, numbers and text, check states.
#include "platform/user/window_table.h"

#include <cstdint>
#include <string>

// Reaches a dialog's controls by identifier and reads or changes their text, numbers and check
// marks. The calls that take an identifier go through GetDlgItem, which scans the direct children
// in order and returns the first match, so with duplicate identifiers the later controls are out
// of reach. Check states are held by the controls and travel as BM_SETCHECK and BM_GETCHECK
// messages.
HWND GetDlgItem(HWND dialog, SHORT id) {
    const user::Window* d = user::Lookup(dialog);
    if (!d)
        return nullptr;
    for (HWND h : d->children) {
        const user::Window* c = user::Lookup(h);
        if (c && c->id == static_cast<WORD>(id))
            return h;
    }
    return nullptr;
}

SHORT GetDlgCtrlID(HWND control) {
    const user::Window* c = user::Lookup(control);
    return (c && (c->style & WS_CHILD)) ? static_cast<SHORT>(c->id) : 0;
}

void SetDlgItemInt(HWND dialog, SHORT id, UINT value, BOOL isSigned) {
    // The value 65535 is written as -1 when signed and as 65535 when unsigned.
    const std::string text = isSigned ? std::to_string(static_cast<SHORT>(value))
                                      : std::to_string(static_cast<unsigned>(value));
    SetWindowText(GetDlgItem(dialog, id), text.c_str());
}

// Decimal text as the classic call reads it: leading blanks, an optional '-'
// for signed values only, digits, trailing blanks; 16-bit range.
UINT GetDlgItemInt(HWND dialog, SHORT id, BOOL* translated, BOOL isSigned) {
    // A result of 0 can be a real zero or a failure; only this flag tells them apart, and it stays
    // FALSE until the text has passed the checks.
    if (translated)
        *translated = FALSE;
    const HWND item = GetDlgItem(dialog, id);
    const user::Window* c = user::Lookup(item);
    if (!c)
        return 0;
    const std::string& s = c->text;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (isSigned && i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digitsStart = i;
    std::uint32_t value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
        // Holding the value at 65537 keeps long digit strings from wrapping around to an accepted
        // number: the next step gives at most 655379 and is cut back again.
        if (value > 0x10000u)
            value = 0x10001u;  // beyond every accepted value
        ++i;
    }
    if (i == digitsStart)
        return 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i != s.size())
        return 0;
    if (isSigned) {
        if (negative ? value > 32768u : value > 32767u)
            return 0;
        if (translated)
            *translated = TRUE;
        // The result is the 16-bit two's complement: -5 gives 65536 - 5 = 65531, and the mask
        // turns -0 into 0.
        const std::uint32_t v = negative ? (0x10000u - value) & 0xFFFFu : value;
        return static_cast<UINT>(v);
    }
    if (value > 65535u)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

void SetDlgItemText(HWND dialog, SHORT id, LPCSTR text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

SHORT GetDlgItemText(HWND dialog, SHORT id, LPSTR buffer, SHORT max) {
    return GetWindowText(GetDlgItem(dialog, id), buffer, max);
}

void CheckDlgButton(HWND dialog, SHORT id, UINT check) {
    SendMessage(GetDlgItem(dialog, id), BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, SHORT id) {
    return static_cast<UINT>(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, SHORT first, SHORT last, SHORT check) {
    // The counter is an int because a SHORT could not pass a last of 32767, and the loop would not
    // end.
    for (int id = first; id <= last; ++id) {
        if (HWND h = GetDlgItem(dialog, static_cast<SHORT>(id))) {
            SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

LONG SendDlgItemMessage(HWND dialog, SHORT id, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}
