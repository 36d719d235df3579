// The backend's calls back into the window system, each handed to the part
// of it that answers or handles it.
#include "platform/user/backend_host.h"

#include "platform/user/backend.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/drop_files.h"
#include "platform/user/focus.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource_registry.h"
#include "platform/user/window_layout.h"
#include "platform/user/window_table.h"

#include <utility>

namespace user {

namespace {

// Adapts the backend's virtual calls to the free functions of the window system. Queries return
// their answer directly, while input reports pass their arguments on unchanged and return nothing.
// The object keeps no state of its own, so one instance serves all windows.
class BackendHost final : public qtbackend::Host {
  public:
    // The user:: prefix matters here and below: without it the name would find this member first,
    // and the call would recurse or fail to compile.
    const WindowView* Lookup(HWND window) override { return user::Lookup(window); }
    const MenuView* LookupMenu(HMENU menu) override { return user::LookupMenu(menu); }
    HWND TopLevelOf(HWND window) override { return user::TopLevelOf(window); }
    HWND LabelBefore(HWND control) override { return user::LabelBefore(control); }
    // Takes a view, not a handle, so the caller must already hold a live window.
    bool HasBar(const WindowView& w, int bar) override { return user::HasBar(w, bar); }
    const resources::Icon* LookupIcon(HICON icon) override { return user::LookupIcon(icon); }
    bool TakesDrops(HWND window) override { return user::TakesDrops(window); }
    std::string ClipboardTextLine() override { return user::ClipboardTextLine(); }
    // False does not prove that ClipboardTextLine would return nothing: while the offered types
    // are still unknown this says false, but that call asks for each text type in turn.
    bool ClipboardOffersText() override { return user::ClipboardOffersText(); }

    void OnNativeResize(HWND window, int width, int height) override {
        user::OnNativeResize(window, width, height);
    }
    void OnNativeMove(HWND window, int x, int y) override { user::OnNativeMove(window, x, y); }
    void OnNativeClose(HWND window) override { user::OnNativeClose(window); }
    void OnNativeActivate(HWND window) override { user::OnNativeActivate(window); }
    void OnNativeKey(HWND receiver, bool down, WORD virtualKey, char ch, bool ctrl, bool shift,
                     bool alt) override {
        user::OnNativeKey(receiver, down, virtualKey, ch, ctrl, shift, alt);
    }
    void OnNativeMouse(HWND window, UINT message, int x, int y, int screenX, int screenY) override {
        user::OnNativeMouse(window, message, x, y, screenX, screenY);
    }
    void OnNativeScroll(HWND window, int bar, WPARAM code, int pos) override {
        user::OnNativeScroll(window, bar, code, pos);
    }
    void OnNativeWheel(HWND window, int notches, bool horizontal) override {
        user::OnNativeWheel(window, notches, horizontal);
    }
    void OnNativeCtrlWheel(HWND window, int notches) override {
        user::OnNativeCtrlWheel(window, notches);
    }
    // The list is only lent for the length of the call, unlike the edit text below, which is
    // handed over by value and moved on.
    void OnNativeDrop(HWND window, const std::vector<std::string>& files) override {
        user::OnNativeDrop(window, files);
    }
    void OnNativeClick(HWND control) override { user::OnNativeClick(control); }
    void OnNativeEditText(HWND edit, std::string text) override {
        user::OnNativeEditText(edit, std::move(text));
    }
    // Program code may run before this returns and may destroy windows or change menus, so views
    // obtained earlier need a fresh lookup.
    void OnMenuAboutToShow(HMENU popup) override { user::OnMenuAboutToShow(popup); }
    void OnMenuBarActivated(HWND frame) override { user::OnMenuBarActivated(frame); }
    void OnMenuChosen(HMENU popup, int position) override { user::OnMenuChosen(popup, position); }
};

}  // namespace

void InstallBackendHost() {
    // Built on the first call and shared by later ones, so the registered reference stays valid.
    // The class has a trivial destructor, so nothing is torn down at exit; a member needing
    // destruction would change that.
    static BackendHost host;
    qtbackend::SetHost(host);
}

}  // namespace user
