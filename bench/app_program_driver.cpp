#include "bench/app_program_driver.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "framework/application.h"
#include "platform/testing/automation.h"
#include "view/dib_view.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace appbench {

ProgramDriver::ProgramDriver() = default;

void ProgramDriver::Add(Step step) {
    steps_.push_back(std::move(step));
}

void ProgramDriver::AnswerFileDialogs(std::string path) {
    file_ = std::move(path);
}

void ProgramDriver::Fail(std::string why) {
    if (error_.empty())
        error_ = std::move(why);
}

bool ProgramDriver::OnIdle() {
    auto* w = theApp != nullptr ? static_cast<DibWindow*>(theApp->mainWindow) : nullptr;
    if (w == nullptr || !IsWindow(w->hwnd)) {
        // Before the main window exists keep waiting; once it is gone, stop.
        return !started_;
    }
    started_ = true;
    // A disabled main window is inside a dialog or a long command: its
    // dialog handlers act there, the next step waits for the main loop.
    if (ending_ || !IsWindowEnabled(w->hwnd))
        return true;
    while (error_.empty() && next_ < steps_.size()) {
        const After after = steps_[next_](*w);
        if (after == After::kRepeat) {
            if (++repeats_ > repeatLimit)
                Fail("a step did not finish");
            if (error_.empty())
                return true;
            break;
        }
        repeats_ = 0;
        ++next_;
        if (after == After::kIdle)
            return true;
    }
    ending_ = true;
    if (!automation::ChooseMenuCommand(w->hwnd, IDM_EXIT))
        DestroyWindow(w->hwnd);
    return true;
}

bool ProgramDriver::Run() {
    static char arg0[] = "pixmend_app_bench";
    static char* argv[] = {arg0, nullptr};
    automation::InitRuntime(1, argv);
    automation::Reset();
    next_ = 0;
    repeats_ = 0;
    ending_ = false;
    started_ = false;
    error_.clear();
    automation::OnMessageBox([this](const automation::MessageBoxCall& call) -> SHORT {
        if ((call.style & MB_TYPEMASK) == MB_YESNOCANCEL)
            return IDNO;
        // Any other box during a benchmark is a failure (a refused file, no memory).
        Fail("message box: " + call.text);
        return IDOK;
    });
    automation::OnFileDialog(
        [this](const automation::FileDialogCall&) -> std::optional<std::string> {
            // Once something went wrong (a dialog that refuses the path asks
            // again), cancel rather than answer the same forever.
            if (!error_.empty())
                return std::nullopt;
            return file_;
        });
    automation::SetIdleHook([this]() { return OnIdle(); });
    static char cmdLine[] = "";
    const SHORT rc = WinMain(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x4000)),
                             nullptr, cmdLine, SW_SHOWNORMAL);
    automation::Reset();
    if (error_.empty() && next_ < steps_.size())
        Fail("the program ended before the last step");
    if (error_.empty() && rc != 0)
        Fail("WinMain returned " + std::to_string(rc));
    return error_.empty();
}

Step ChooseCommand(ProgramDriver& driver, WORD command) {
    return [&driver, command](DibWindow& w) {
        if (!automation::ChooseMenuCommand(w.hwnd, command)) {
            driver.Fail("menu command " + std::to_string(command) + " not available");
            return After::kNow;
        }
        return After::kIdle;
    };
}

Step SizeViewClient(ProgramDriver& driver, SHORT width, SHORT height) {
    auto attempts = std::make_shared<int>(0);
    return [&driver, width, height, attempts](DibWindow& w) {
        RECT client{};
        GetClientRect(w.view->hwnd, &client);
        if (client.right == width && client.bottom == height) {
            *attempts = 0;
            return After::kNow;
        }
        if (++*attempts > 8) {
            driver.Fail("the view's client area stays " + std::to_string(client.right) + " x " +
                        std::to_string(client.bottom));
            *attempts = 0;
            return After::kNow;
        }
        RECT outer{};
        GetWindowRect(w.hwnd, &outer);
        const int outerW = outer.right - outer.left + (width - client.right);
        const int outerH = outer.bottom - outer.top + (height - client.bottom);
        automation::ResizeWindow(w.hwnd, static_cast<SHORT>(outerW), static_cast<SHORT>(outerH));
        // Wakes the loop even when the resize changed nothing.
        PostMessage(w.hwnd, WM_NULL, 0, 0);
        return After::kRepeat;
    };
}

}  // namespace appbench
