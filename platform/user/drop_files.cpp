// Files dropped on a window: which windows take them, the list a drop
// carries to the window (WM_DROPFILES, with a 16-bit token in wParam), and
// its reading and release.
#include "platform/user/drop_files.h"

#include "platform/user/backend.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace user {

namespace {

struct Drop {
    HWND window;
    std::vector<std::string> files;
};

std::map<WORD, Drop>& Drops() {
    static std::map<WORD, Drop> drops;
    return drops;
}

WORD g_nextDrop = 1;

// Drops not yet released; a window that never releases its drops, or is
// gone before it reads them, cannot make the list grow past this.
constexpr std::size_t kMostDrops = 32;

const Drop* Find(HDROP drop) {
    const auto key = reinterpret_cast<std::uintptr_t>(drop);
    if (key == 0 || key > 0xFFFFu)
        return nullptr;
    const auto it = Drops().find(static_cast<WORD>(key));
    return it == Drops().end() ? nullptr : &it->second;
}

// A free token: never 0, so that no drop is null.
WORD NextToken() {
    auto& drops = Drops();
    while (g_nextDrop == 0 || drops.count(g_nextDrop))
        ++g_nextDrop;
    return g_nextDrop++;
}

}  // namespace

bool TakesDrops(HWND window) {
    const Window* w = Lookup(window);
    const Window* top = Lookup(TopLevelOf(window));
    return w && top && w->acceptFiles && w->enabled && top->enabled && !w->destroying;
}

void OnNativeDrop(HWND window, const std::vector<std::string>& files) {
    if (files.empty() || !TakesDrops(window))
        return;
    auto& drops = Drops();
    for (auto it = drops.begin(); it != drops.end();)
        it = Lookup(it->second.window) ? std::next(it) : drops.erase(it);
    if (drops.size() >= kMostDrops)
        return;
    const WORD token = NextToken();
    try {
        drops.emplace(token, Drop{window, files});
    } catch (const std::bad_alloc&) {
        return;
    }
    PostInternal(window, WM_DROPFILES, token, 0);
}

}  // namespace user

void DragAcceptFiles(HWND window, BOOL accept) {
    user::Window* w = user::Lookup(window);
    if (!w)
        return;
    w->acceptFiles = accept != 0;
    qtbackend::ApplyAcceptDrops(*w);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    const user::Drop* d = user::Find(drop);
    if (!d)
        return 0;
    if (index == 0xFFFFu)
        return static_cast<UINT>(std::min<std::size_t>(d->files.size(), 0xFFFEu));
    if (index >= d->files.size())
        return 0;
    const std::string& path = d->files[index];
    // The length and its terminating zero fit the 16-bit counts.
    const std::size_t length = std::min<std::size_t>(path.size(), 0xFFFEu);
    if (!buffer)
        return static_cast<UINT>(length);
    if (size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(length, size - 1u);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
    const auto key = reinterpret_cast<std::uintptr_t>(drop);
    if (key != 0 && key <= 0xFFFFu)
        user::Drops().erase(static_cast<WORD>(key));
}
