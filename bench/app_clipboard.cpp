/*
 * Times Copy DIB and Paste inside the running program and, where possible, an outside process
 * fetching the copied image. The steps queued on the driver run in order, so the copy rounds have
 * filled the clipboard before the paste rounds and the xclip step use it. Each of these steps
 * repeats itself, ending one round and starting the next in the same call. Results are printed
 * once the program has ended without an error.
 */
#include "bench/app_clipboard.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_measure.h"
#include "bench/app_program_driver.h"
#include "platform/testing/automation.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// Handed to posix_spawn so that xclip inherits the environment, which names the X display.
extern char** environ;

namespace appbench {

namespace {

void Line(const std::string& what, const std::string& fields) {
    std::printf("%s %s\n", what.c_str(), fields.c_str());
    std::fflush(stdout);
}

// One timed round per call until `reps` are done: `start` issues the
// command, the round ends at the next idle.
struct Rounds {
    int done = 0;
    bool inFlight = false;
    Clock::time_point start;
    std::vector<double> ms;
};

// A call first closes the round in flight, then opens the next, so `reps` = 3 takes four calls.
// The shared Rounds carries the state between calls and hands the samples to the caller. Each
// kRepeat counts towards the driver's repeatLimit.
Step TimedCommand(ProgramDriver& driver, int reps, WORD command, std::shared_ptr<Rounds> rounds) {
    return [&driver, reps, command, rounds](DibWindow& w) {
        if (rounds->inFlight) {
            rounds->ms.push_back(MillisecondsBetween(rounds->start, Clock::now()));
            rounds->inFlight = false;
            ++rounds->done;
        }
        if (rounds->done >= reps)
            return After::kNow;
        // A clean image: Paste asks nothing before replacing it.
        w.saved = 1;
        rounds->inFlight = true;
        rounds->start = Clock::now();
        if (!automation::ChooseMenuCommand(w.hwnd, command)) {
            driver.Fail("menu command " + std::to_string(command) + " not available");
            return After::kNow;
        }
        return After::kRepeat;
    };
}

std::string FindXclip() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string p = std::string(dir) + "/xclip";
        if (::access(p.c_str(), X_OK) == 0)
            return p;
    }
    return {};
}

// xclip reading the clipboard while the program's loop serves it: a thread
// waits for it and wakes the loop when it ends.
struct Reader {
    pid_t pid = -1;
    std::thread waiter;
    // Set after `status`, and read by the loop before it: the atomic makes the status visible once
    // this is true.
    std::atomic<bool> done{false};
    int status = 0;
    Clock::time_point start;
    // A std::thread destroyed while joinable ends the process, so this waits for the child's
    // waiter first.
    ~Reader() {
        if (waiter.joinable())
            waiter.join();
    }
};

bool StartReader(Reader& r, const std::string& xclip, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {xclip, "-o", "-selection", "clipboard", "-t", "image/bmp"};
    std::vector<char*> argv;
    // `argv` points into the strings of `args`, which must stay unchanged until the spawn returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    r.start = Clock::now();
    const int rc = posix_spawn(&r.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    r.waiter = std::thread([&r] {
        ::waitpid(r.pid, &r.status, 0);
        // Stored before the message is posted; otherwise the woken step could still see an
        // unfinished reader and go back to waiting.
        r.done = true;
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    return true;
}

std::uint64_t FileBytes(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

bool RunClipboard(const std::string& file, int reps) {
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    auto copies = std::make_shared<Rounds>();
    auto pastes = std::make_shared<Rounds>();
    driver.Add(TimedCommand(driver, reps, IDM_COPYDIB, copies));
    driver.Add(TimedCommand(driver, reps, IDM_PASTE, pastes));

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string xclip = FindXclip();
    const bool x11 = platform != nullptr && std::strcmp(platform, "xcb") == 0 && !xclip.empty();
    const std::string out = "/tmp/pixmend-bench-xclip-" + std::to_string(::getpid()) + ".bmp";
    std::vector<double> received;
    std::uint64_t receivedBytes = 0;
    // The outer shared pointer keeps the step copyable, which a captured unique_ptr would not; the
    // inner one is empty while no reader runs.
    auto reader = std::make_shared<std::unique_ptr<Reader>>();
    if (x11) {
        driver.Add([&, reader](DibWindow&) {
            if (*reader && (*reader)->done) {
                received.push_back(MillisecondsBetween((*reader)->start, Clock::now()));
                // An exit code has meaning after a normal exit only, hence WIFEXITED first.
                if (!WIFEXITED((*reader)->status) || WEXITSTATUS((*reader)->status) != 0)
                    driver.Fail("xclip failed");
                receivedBytes = FileBytes(out);
                reader->reset();
            }
            if (*reader)
                return After::kRepeat;
            // The error test keeps a failed xclip from being followed by another one, since the
            // failure above does not return.
            if (static_cast<int>(received.size()) >= reps || !driver.Error().empty())
                return After::kNow;
            *reader = std::make_unique<Reader>();
            if (!StartReader(**reader, xclip, out)) {
                driver.Fail("xclip cannot start");
                return After::kNow;
            }
            return After::kRepeat;
        });
    }
    const bool ok = driver.Run();
    ::unlink(out.c_str());
    if (!ok) {
        std::fprintf(stderr, "clipboard: %s\n", driver.Error().c_str());
        return false;
    }
    Line("copydib", SummaryFields(Summarise(copies->ms)));
    Line("paste", SummaryFields(Summarise(pastes->ms)));
    if (x11)
        Line("xclip_bmp bytes=" + std::to_string(receivedBytes),
             SummaryFields(Summarise(received)));
    return true;
}

}  // namespace appbench
