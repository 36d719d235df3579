// LoadCursor and SetCursor for the predefined shapes. A cursor handle is
// the address of one entry of a fixed table, so any other value is refused.

#include "platform/qt/qt_cursor.h"
#include "platform/user/interposer.h"

#include <cstddef>
#include <cstdint>

namespace {

struct StockCursor {
    HCURSOR__ token;
    WORD id;
    qtbackend::CursorShape shape;
};

StockCursor g_cursors[] = {
    {{}, 32512, qtbackend::CursorShape::Arrow},
    {{}, 32513, qtbackend::CursorShape::IBeam},
    {{}, 32514, qtbackend::CursorShape::Wait},
    {{}, 32515, qtbackend::CursorShape::Cross},
};

// Null while the cursor is hidden.
StockCursor* g_shown = &g_cursors[0];

void Announce(const StockCursor* shown) {
    if (user::Interposer* interposer = user::InstalledInterposer())
        interposer->CursorShown(shown ? MAKEINTRESOURCE(shown->id) : nullptr);
}

StockCursor* Find(HCURSOR cursor) {
    for (StockCursor& c : g_cursors) {
        if (&c.token == cursor)
            return &c;
    }
    return nullptr;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance || !name || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    for (StockCursor& c : g_cursors) {
        if (c.id == id)
            return &c.token;
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = g_shown ? &g_shown->token : nullptr;
    if (!cursor) {
        g_shown = nullptr;
        qtbackend::ShowCursorShape(qtbackend::CursorShape::Hidden);
        Announce(nullptr);
        return previous;
    }
    StockCursor* next = Find(cursor);
    if (!next)
        return previous;
    if (next != g_shown) {
        g_shown = next;
        qtbackend::ShowCursorShape(next->shape);
        Announce(next);
    }
    return previous;
}
