/*
 * Routes clipboard calls either to a separate X11 connection or to Qt, a choice Init makes once
 * and the other calls follow through one flag. Reading over X11 is asynchronous: Read starts a
 * fetch and polls it while only painting is pumped, and RunAside waits for a worker thread in the
 * same way. Both waits share a second flag, which turns away X11 reads made from inside them.
 * Until Init has run, calls go to Qt.
 */
#include "platform/user/desktop_clipboard.h"

#include "platform/user/backend.h"
#include "platform/user/message_queue.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace user::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// An owner that sends nothing for this long is given up on; one whose
// transfer keeps moving is waited for.
constexpr auto kStall = std::chrono::milliseconds(2000);

bool g_ready = false;
bool g_x11 = false;
void (*g_changed)() = nullptr;
bool g_waiting = false;

// On the connection's thread.
void OnX11Changed() {
    qtbackend::PostToGuiThread([] {
        if (g_changed)
            g_changed();
    });
}

void OnX11Wake() {
    qtbackend::Wake();
}

// The limit runs from the last progress, not from the start: bytes first seen at 1500 ms move the
// deadline to 3500 ms. The fetch's state is looked at before the clock, so data that completes
// late still counts.
Result AwaitFetch(x11clip::Fetch& fetch) {
    std::uint64_t seen = 0;
    Clock::time_point since = Clock::now();
    for (;;) {
        std::uint64_t received = 0;
        const x11clip::Fetch::State state = fetch.Poll(&received);
        if (state == x11clip::Fetch::State::Done)
            return Result::Read;
        if (state == x11clip::Fetch::State::Failed)
            return Result::Refused;
        const Clock::time_point now = Clock::now();
        if (received != seen) {
            seen = received;
            since = now;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(since + kStall - now);
        if (left.count() <= 0)
            return Result::Stalled;
        // The cast drops the fraction of a millisecond, so with 1.4 ms left this waits 2 and does
        // not wake too early.
        PumpPaintOnly(static_cast<int>(left.count()) + 1);
    }
}

}  // namespace

void Init(void (*changed)()) {
    if (g_ready)
        return;
    g_ready = true;
    // Stored before the connection starts, since its thread may report a change at once. If the
    // connection cannot start, Qt is used even on X11.
    g_changed = changed;
    if (qtbackend::OnX11() && x11clip::Start(OnX11Changed, OnX11Wake)) {
        g_x11 = true;
        return;
    }
    qtbackend::SetClipboardChangeHandler(changed);
}

void Shutdown() {
    if (g_x11)
        x11clip::Stop();
}

void Publish(std::shared_ptr<Offer> offer) {
    if (g_x11)
        x11clip::Publish(std::move(offer));
    else
        qtbackend::PublishClipboard(std::move(offer));
}

bool Ours() {
    return g_x11 ? x11clip::Ours() : qtbackend::ClipboardIsOurs();
}

std::vector<std::string> Types() {
    return g_x11 ? x11clip::ForeignTypes() : qtbackend::ClipboardTypes();
}

Result Read(const std::string& type, std::uint64_t maxBytes,
            const std::function<bool(const std::uint8_t*, std::size_t)>& use) {
    if (!g_x11) {
        const bool read =
            qtbackend::ReadClipboard(type, [&](const std::uint8_t* bytes, std::size_t count) {
                return count <= maxBytes && use(bytes, count);
            });
        return read ? Result::Read : Result::Refused;
    }
    // A paint handler that asks for the clipboard while a paste waits gets
    // nothing: one wait at a time.
    if (g_waiting)
        return Result::Refused;
    g_waiting = true;
    std::shared_ptr<x11clip::Fetch> fetch = x11clip::StartFetch(type, maxBytes);
    const Result waited = AwaitFetch(*fetch);
    g_waiting = false;
    if (waited != Result::Read)
        return waited;
    const std::vector<std::uint8_t> bytes = fetch->Take();
    fetch.reset();
    return use(bytes.data(), bytes.size()) ? Result::Read : Result::Refused;
}

void RunAside(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker;
    try {
        worker = std::thread([&] {
            work();
            done.store(true, std::memory_order_release);
            qtbackend::Wake();
        });
    } catch (const std::system_error&) {
        work();
        return;
    }
    // The earlier value is put back afterwards, so a call made during another wait leaves that
    // wait's refusal of reads in force.
    const bool nested = g_waiting;
    g_waiting = true;
    while (!done.load(std::memory_order_acquire))
        PumpPaintOnly(100);
    g_waiting = nested;
    // The worker uses locals of this call by reference, so it must have finished before they go.
    worker.join();
}

}  // namespace user::desktop
