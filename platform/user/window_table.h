// The handle table: handles are serial numbers that are never reused, so a
// stale handle finds nothing; and the tree of parents and owners.
#pragma once

#include "platform/user/window.h"

#include <functional>
#include <vector>

namespace user {

Window* Lookup(HWND window);
// A new window object with a fresh handle; null when memory is short.
Window* NewWindow();
// Takes the object out of the table and marks it dead; its handle is stale
// from then on. The object is freed later (window_lifetime.h).
void DeleteWindow(HWND window);
// Every live window, in creation order.
std::vector<HWND> AllWindows();
// Every live top-level window and dialog not being destroyed, in creation
// order.
std::vector<HWND> TopLevelWindows();
// The first live window, in creation order, that `match` takes; null for
// none. `match` must not create or destroy windows.
HWND FirstWindow(const std::function<bool(const Window&)>& match);

HWND TopLevelOf(HWND window);
bool IsDescendant(HWND ancestor, HWND window);

}  // namespace user
