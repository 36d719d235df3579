// A window class whose procedure records every message, for the user tests.
#pragma once

#include "platform/testing/automation.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_user {

// One message as the procedure got it. The handle may belong to a window destroyed since, so it
// serves for comparing.
struct Record {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A static inside an inline function is one object for the whole program, so every file including
// this header shares the same log.
inline std::vector<Record>& Log() {
    static std::vector<Record> log;
    return log;
}

// Called for each message before the default handling; a value stops it.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& Handler() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
    return handler;
}

// The message is logged before the handler runs, so handled messages count too, and messages sent
// from within a handler follow the one that caused them. The handler's result is used only if it
// returns true.
inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Log().push_back(Record{h, m, w, l});
    LRESULT result = 0;
    // The first test is needed because calling an empty std::function throws.
    if (Handler() && Handler()(h, m, w, l, &result))
        return result;
    return DefWindowProc(h, m, w, l);
}

// The messages in order of arrival; a null window means those of all windows.
inline std::vector<UINT> Messages(HWND only = nullptr) {
    std::vector<UINT> out;
    for (const Record& r : Log()) {
        if (!only || r.hwnd == only)
            out.push_back(r.message);
    }
    return out;
}

inline int Count(UINT message, HWND only = nullptr) {
    int n = 0;
    for (const Record& r : Log())
        n += (r.message == message && (!only || r.hwnd == only)) ? 1 : 0;
    return n;
}

// Gives each test an empty log, no handler and a freshly registered "Recorder" class.
class UserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        automation::InitRuntime(0, nullptr);
        automation::Reset();
        Log().clear();
        Handler() = nullptr;
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &RecordingProc;
        // Two extra bytes hold the single word that GetWindowWord reads at offset 0.
        wc.cbWndExtra = 2;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override {
        automation::Reset();
        Handler() = nullptr;
    }

    // Created hidden, so a test that needs it on screen calls ShowWindow.
    HWND Frame(HMENU menu = nullptr, void* param = nullptr) {
        return CreateWindow("Recorder", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, menu, nullptr, param);
    }
    // For a child window the menu argument carries its id.
    HWND Child(HWND parent, SHORT w = 200, SHORT h = 150, WORD id = 7) {
        return CreateWindow(
            "Recorder", "",
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, 0, w,
            h, parent, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    }
    // Runs the queue until it is empty (paints included).
    void Drain() { automation::ProcessPending(); }
};

}  // namespace testing_user
