/*
 * Checks that GetMessage sleeps while its queue is empty and that an idle hook goes away once it
 * returns false. In both tests the hook arranges the message that ends the wait, so it has to be
 * set before GetMessage is called.
 */
#include "recorder.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

using namespace testing_user;

namespace {

using IdleTest = UserTest;

// Adds user and system time of the calling thread alone, so the poster thread does not count.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(IdleTest, WaitingForInputSleeps) {
    HWND frame = Frame();
    ShowWindow(frame, SW_SHOWNORMAL);
    Drain();
    int idleCalls = 0;
    std::thread poster;
    automation::SetIdleHook([&] {
        // Starts one thread only, since assigning to a std::thread that is still joinable ends the
        // program.
        if (++idleCalls == 1) {
            poster = std::thread([frame] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                PostMessage(frame, WM_USER, 42, 0);
            });
        }
        return true;
    });
    const double cpuBefore = CpuSeconds();
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    const double cpu = CpuSeconds() - cpuBefore;
    poster.join();
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 42);
    // A busy wait would burn about the whole 0.4 s; a sleeping one next to none.
    EXPECT_LT(cpu, 0.15);
    EXPECT_LT(idleCalls, 20);
}

TEST_F(IdleTest, HookReturningFalseIsRemoved) {
    int calls = 0;
    automation::SetIdleHook([&] {
        ++calls;
        // Gives GetMessage something to return; the PeekMessage below must not bring a second
        // call.
        PostMessage(nullptr, WM_NULL, 0, 0);
        return false;
    });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_NULL);
    ASSERT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(calls, 1);
}

}  // namespace
