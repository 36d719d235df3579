// The entries of a control that shows a list, read for screen readers.
#include "platform/user/control_items.h"

#include "platform/user/backend.h"
#include "platform/user/low_memory.h"
#include "platform/user/window_table.h"

#include <cstring>
#include <new>

namespace user {

namespace {

// Past this a list is not read entry by entry.
constexpr LRESULT kMostItems = 4096;
// Size of the buffer that carries an entry's text and then its rectangle; at most 255 bytes of the
// text are kept.
constexpr std::size_t kItemText = 256;

}  // namespace

// Each query runs the control's own procedure, which may destroy the window, hence the repeated
// checks of `dead`. The new lists are built aside and swapped in at the end, so an early return
// leaves the old entries as they were.
void RefreshItems(HWND control) {
    Window* w = Lookup(control);
    if (!w)
        return;
    const LRESULT count = SendMessage(control, LB_GETCOUNT, 0, 0);
    if (w->dead)
        return;
    std::vector<std::string> items;
    std::vector<RECT> rects;
    int selected = -1;
    // An empty list, an error or more than 4096 entries skips the reading, which leaves the
    // control with no entries and no selection.
    if (count > 0 && count <= kMostItems) {
        void* buffer = TakeLow(kItemText);
        if (!buffer)
            return;
        try {
            items.reserve(static_cast<std::size_t>(count));
            rects.reserve(static_cast<std::size_t>(count));
            const auto lp = static_cast<LPARAM>(
                static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(buffer)));
            for (LRESULT i = 0; i < count && !w->dead; ++i) {
                std::memset(buffer, 0, kItemText);
                const LRESULT n = SendMessage(control, LB_GETTEXT, static_cast<WPARAM>(i), lp);
                const auto* text = static_cast<const char*>(buffer);
                items.emplace_back(text, n > 0 ? strnlen(text, kItemText - 1) : 0);
                // The buffer still holds the text, so an empty rectangle goes in first: a control
                // that ignores the query then yields zeros.
                RECT r{};
                std::memcpy(buffer, &r, sizeof r);
                SendMessage(control, LB_GETITEMRECT, static_cast<WPARAM>(i), lp);
                std::memcpy(&r, buffer, sizeof r);
                rects.push_back(r);
            }
        } catch (const std::bad_alloc&) {
            items.clear();
            rects.clear();
        }
        // Released before the check of `dead`, so that no return path keeps the buffer.
        ReleaseLow(buffer);
        if (w->dead)
            return;
        const LRESULT cur = SendMessage(control, LB_GETCURSEL, 0, 0);
        if (w->dead)
            return;
        if (cur >= 0 && cur < static_cast<LRESULT>(items.size()))
            selected = static_cast<int>(cur);
    }
    if (selected == w->selectedItem && items == w->items && rects.size() == w->itemRects.size())
        return;
    const int selectedBefore = w->selectedItem;
    w->items.swap(items);
    w->itemRects.swap(rects);
    w->selectedItem = selected;
    // After the swap `items` holds the former entries, so the backend gets both states to compare.
    qtbackend::ApplyItems(*w, items, selectedBefore);
}

}  // namespace user
