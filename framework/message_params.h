// What a message's parameters carry beyond plain numbers: the structure that
// lParam points to (WM_CREATE, WM_GETMINMAXINFO), and the menu handle
// (WM_INITMENUPOPUP) or the drop (WM_DROPFILES) in wParam.
#pragma once

#include "platform/win16.h"

template <class T>
T* PointerFromLParam(LPARAM lParam) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(static_cast<DWORD>(lParam)));
}

inline HMENU MenuFromWParam(WPARAM wParam) {
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(wParam));
}

inline HDROP DropFromWParam(WPARAM wParam) {
    return reinterpret_cast<HDROP>(static_cast<std::uintptr_t>(wParam));
}
