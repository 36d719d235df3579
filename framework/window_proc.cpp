/*
 * Binds a window to its object at WM_CREATE, from the pointer given as creation parameter, and
 * passes that message and later ones to the object.
 */
#include "framework/window_proc.h"

#include "framework/message_params.h"
#include "framework/window.h"

LRESULT KELWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = reinterpret_cast<Window*>(GetWindowWord(hwnd, 0));
    if (object == nullptr) {
        // WM_NCCREATE, for one, comes before WM_CREATE, while the word is still zero.
        if (message != WM_CREATE) {
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        const auto* cs = PointerFromLParam<const CREATESTRUCT>(lParam);
        if (cs == nullptr || cs->lpCreateParams == nullptr) {
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        object = static_cast<Window*>(cs->lpCreateParams);
        SetWindowWord(hwnd, 0, reinterpret_cast<WORD_PTR>(object));
        // Stored before the call below, so the object's WM_CREATE handling can already use hwnd.
        object->hwnd = hwnd;
    }
    return object->WindowProc(message, wParam, lParam);
}
