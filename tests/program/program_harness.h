// Runs the real program (WinMain) offscreen and performs a test's steps from
// the idle hook, one step each time the message loop runs dry. Message boxes
// and file dialogs are answered from queues the test fills; every call is
// logged by the platform's automation.
#pragma once

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "framework/application.h"
#include "image/dib.h"
#include "platform/testing/automation.h"
#include "platform/win16.h"
#include "view/dib_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace harness {

using Bytes = std::vector<BYTE>;

inline void Put16(Bytes& b, std::size_t at, WORD v) {
    b[at] = static_cast<BYTE>(v & 0xFF);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}
inline DWORD Get32(const Bytes& b, std::size_t at) {
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) |
           (static_cast<DWORD>(b[at + 2]) << 16) | (static_cast<DWORD>(b[at + 3]) << 24);
}

// A packed DIB with a 40-byte header: `colors` table entries (0x00RRGGBB),
// rows bottom-up, each pixel's value given by `pixel(x, y)` with y counted
// from the top of the picture. 1, 4, 8 and 24 bits per pixel.
inline Bytes MakeDib(LONG width, LONG height, WORD bits, const std::vector<DWORD>& colors,
                     const std::function<DWORD(LONG x, LONG y)>& pixel) {
    DWORD row = DibRowBytes(width, bits);
    std::size_t tableBytes = colors.size() * 4;
    Bytes b(40 + tableBytes + row * static_cast<DWORD>(height), 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<DWORD>(width));
    Put32(b, 8, static_cast<DWORD>(height));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 32,
          bits <= 8 && colors.size() != (1u << bits) ? static_cast<DWORD>(colors.size()) : 0);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        b[40 + 4 * i] = static_cast<BYTE>(colors[i] & 0xFF);
        b[40 + 4 * i + 1] = static_cast<BYTE>((colors[i] >> 8) & 0xFF);
        b[40 + 4 * i + 2] = static_cast<BYTE>((colors[i] >> 16) & 0xFF);
    }
    for (LONG y = 0; y < height; ++y) {
        BYTE* r = b.data() + 40 + tableBytes + row * static_cast<DWORD>(height - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            DWORD v = pixel(x, y);
            if (bits == 24) {
                r[3 * x] = static_cast<BYTE>(v & 0xFF);
                r[3 * x + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
                r[3 * x + 2] = static_cast<BYTE>((v >> 16) & 0xFF);
            } else {
                LONG bit = x * bits;
                int shift = 8 - bits - static_cast<int>(bit % 8);
                r[bit / 8] = static_cast<BYTE>(r[bit / 8] | (v << shift));
            }
        }
    }
    return b;
}

// A BMP file: the 14-byte file header and the DIB. bfSize defaults to the
// length of what follows plus 14.
inline Bytes MakeFile(const Bytes& dib, std::optional<DWORD> bfSize = std::nullopt) {
    Bytes f(14 + dib.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, bfSize ? *bfSize : static_cast<DWORD>(dib.size() + 14));
    Put32(f, 10, 14 + 40);
    for (std::size_t i = 0; i < dib.size(); ++i)
        f[14 + i] = dib[i];
    return f;
}

inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The current image block, copied out.
inline Bytes BlockOf(const DibWindow& w) {
    if (w.hDib == nullptr)
        return {};
    DWORD n = GlobalSize(w.hDib);
    const auto* p = static_cast<const BYTE*>(GlobalLock(w.hDib));
    Bytes out;
    if (p != nullptr)
        out.assign(p, p + n);
    GlobalUnlock(w.hDib);
    return out;
}

using Step = std::function<void(DibWindow&)>;

class ProgramTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static char arg0[] = "program-test";
        static char* argv[] = {arg0, nullptr};
        automation::InitRuntime(1, argv);
    }

    void SetUp() override {
        automation::Reset();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("pixmend-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::create_directories(dir_);
        automation::OnMessageBox([this](const automation::MessageBoxCall& call) -> SHORT {
            if (!answers.empty()) {
                SHORT a = answers.front();
                answers.pop_front();
                return a;
            }
            return (call.style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        automation::OnFileDialog(
            [this](const automation::FileDialogCall&) -> std::optional<std::string> {
                if (files.empty())
                    return std::nullopt;
                std::optional<std::string> f = files.front();
                files.pop_front();
                return f;
            });
    }

    void TearDown() override {
        automation::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::string p = Path(name);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Runs WinMain; each step runs once the loop is idle. After the last step
    // the main window is destroyed (no prompt) unless a step closed it.
    // Returns WinMain's result.
    SHORT Run(std::vector<Step> steps) {
        std::size_t next = 0;
        bool ending = false;
        stepsRun = 0;
        waitFor_ = nullptr;
        auto finished = std::make_shared<bool>(false);
        automation::SetIdleHook([&, finished]() {
            if (*finished)
                return false;
            auto* w = theApp != nullptr ? static_cast<DibWindow*>(theApp->mainWindow) : nullptr;
            if (w == nullptr || !IsWindow(w->hwnd))
                return true;
            // A modal dialog, a message box or a long command such as the
            // dither is running: its handlers drive it, and the next step
            // waits until the command is done.
            if (!IsWindowEnabled(w->hwnd))
                return true;
            if (waitFor_) {
                if (!waitFor_())
                    return true;
                waitFor_ = nullptr;
            }
            if (next < steps.size()) {
                steps[next++](*w);
                stepsRun = next;
                // The loop waits after an idle call; a null message brings
                // it back for the next step.
                if (IsWindow(w->hwnd))
                    PostMessage(w->hwnd, WM_NULL, 0, 0);
                return true;
            }
            if (!ending) {
                ending = true;
                DestroyWindow(w->hwnd);
            }
            return true;
        });
        static char cmdLine[] = "";
        SHORT rc = WinMain(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x4000)),
                           nullptr, cmdLine, SW_SHOWNORMAL);
        *finished = true;
        return rc;
    }

    // Called by a step: the next step waits until `done` is true, asked
    // each time the loop wakes. Meanwhile the loop keeps running, so work
    // outside the program (another process talking to it) is served.
    void WaitBeforeNextStep(std::function<bool()> done) { waitFor_ = std::move(done); }

    // The message boxes shown since the test began.
    static std::vector<automation::MessageBoxCall> Boxes() { return automation::MessageBoxLog(); }

    std::deque<SHORT> answers;
    std::deque<std::optional<std::string>> files;
    std::size_t stepsRun = 0;

  private:
    std::filesystem::path dir_;
    std::function<bool()> waitFor_;
};

// The main window's title.
inline std::string Title(const DibWindow& w) {
    return automation::WindowText(w.hwnd);
}

// Opens `path` through the menu: the dialog answer is queued by the caller.
inline void ChooseOpen(DibWindow& w) {
    automation::ChooseMenuCommand(w.hwnd, IDM_OPEN);
}

// Steps that show the image in each view mode, scrolled to its far corner.
inline void AddEveryViewMode(std::vector<Step>& steps) {
    for (WORD mode = IDM_NORMAL; mode <= IDM_FIT; ++mode) {
        steps.push_back([mode](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, mode); });
        steps.push_back([](DibWindow& w) {
            automation::ScrollBarAction(w.view->hwnd, SB_HORZ, SB_BOTTOM);
            automation::ScrollBarAction(w.view->hwnd, SB_VERT, SB_BOTTOM);
        });
    }
}

}  // namespace harness
