// The clipboard with another program as the peer: xclip on a real X server
// (an Xvfb started for this test program). Skipped where no X server can be
// started. While xclip reads what the program owns, the program's loop keeps
// running and serves it.
#include "program_harness.h"
#include "tests/pictures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

using harness::Bytes;
using Clock = std::chrono::steady_clock;

// How long another program may take for one transfer before the test fails.
constexpr auto kPeerTimeout = std::chrono::seconds(60);

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Runs `args` with standard input from `in` and output to `out` (empty:
// /dev/null); descriptors without close-on-exec are inherited.
pid_t Spawn(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY,
                                     0);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The X server of this test program: started once, ended at exit.
class XServer {
  public:
    static XServer& Get() {
        static XServer server;
        return server;
    }
    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }
    const std::string& Why() const { return why_; }

  private:
    XServer() {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) {
            why_ = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why_ = "no pipe";
            return;
        }
        // The server writes its display number to the pipe once it listens.
        // It never resets: a client connecting while it resets after its last
        // client left would be refused.
        pid_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset",
                      "-screen", "0", "1280x1024x24"},
                     "", "");
        ::close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back(c);
        }
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not start";
            Stop();
            return;
        }
        display_ = ":" + number;
    }
    ~XServer() { Stop(); }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string why_;
    std::string display_;
};

// Another program run by the test. A thread waits for it to end and then
// wakes the program's loop; past the deadline the loop is woken anyway, so
// that a wait on it cannot hang.
class Peer {
  public:
    Peer(const std::vector<std::string>& args, const std::string& in, const std::string& out)
        : pid_(Spawn(args, in, out)), deadline_(Clock::now() + kPeerTimeout) {
        if (pid_ <= 0) {
            done_ = true;
            return;
        }
        reaper_ = std::thread([this] {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = status;
            done_ = true;
            Wake();
        });
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stopping_.wait_until(lock, deadline_, [this] { return stop_; }))
                Wake();
        });
    }
    ~Peer() {
        Stop();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        stopping_.notify_all();
        if (watchdog_.joinable())
            watchdog_.join();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Ends the program and waits for it.
    void Stop() {
        if (pid_ > 0 && !done_)
            ::kill(pid_, SIGTERM);
        if (reaper_.joinable())
            reaper_.join();
    }

    bool Started() const { return pid_ > 0; }
    bool Done() const { return done_; }
    bool Succeeded() const {
        return done_ && WIFEXITED(status_.load()) && WEXITSTATUS(status_.load()) == 0;
    }
    bool TimedOut() const { return Clock::now() >= deadline_; }

  private:
    static void Wake() { PostMessage(nullptr, WM_NULL, 0, 0); }

    pid_t pid_;
    Clock::time_point deadline_;
    std::atomic<bool> done_{false};
    std::atomic<int> status_{0};
    std::thread reaper_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
};

// 24-bit pattern pictures the test compares pixel by pixel.
DWORD Pattern(LONG x, LONG y) {
    return static_cast<DWORD>((x * 37 + y * 11) & 0xFF) << 16 |
           static_cast<DWORD>((x * 5 + y * 71) & 0xFF) << 8 | static_cast<DWORD>((x ^ y) & 0xFF);
}

Bytes PatternDib(LONG w, LONG h) {
    return harness::MakeDib(w, h, 24, {}, Pattern);
}

class XclipTest : public harness::ProgramTest {
  protected:
    static void SetUpTestSuite() {
        XServer& server = XServer::Get();
        if (!server.Running())
            return;
        setenv("DISPLAY", server.Display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        harness::ProgramTest::SetUpTestSuite();
    }

    void SetUp() override {
        if (!XServer::Get().Running())
            GTEST_SKIP() << "no X server: " << XServer::Get().Why();
        xclip_ = FindProgram("xclip");
        ASSERT_FALSE(xclip_.empty()) << "xclip is not installed (scripts/dev.sh test installs it)";
        running_ = true;
        harness::ProgramTest::SetUp();
        ASSERT_EQ(qtbackend::testing::PlatformName(), "xcb");
    }

    void TearDown() override {
        if (!running_)
            return;
        peers_.clear();
        harness::ProgramTest::TearDown();
    }

    // xclip putting `file` on the clipboard as `type`, serving it until it is
    // replaced.
    Peer& Offer(const std::string& type, const std::string& file) {
        return Start({xclip_, "-selection", "clipboard", "-t", type, "-i", "-quiet", file}, "", "");
    }
    // xclip reading the clipboard as `type` into `file`.
    Peer& Read(const std::string& type, const std::string& file) {
        return Start({xclip_, "-o", "-selection", "clipboard", "-t", type}, "", file);
    }

    // The next step waits until `peer` has ended.
    void AwaitEnd(const Peer& peer) {
        WaitBeforeNextStep([&peer] { return peer.Done() || peer.TimedOut(); });
    }
    // The next step waits until the clipboard offers `format`.
    void AwaitFormat(UINT format, const Peer& peer) {
        WaitBeforeNextStep([format, &peer] {
            return IsClipboardFormatAvailable(format) || peer.Done() || peer.TimedOut();
        });
    }

    // Reads the clipboard as `type` into `file`, then goes on.
    harness::Step ReadAs(const std::string& type, const std::string& file, Peer** out) {
        return [this, type, file, out](DibWindow&) {
            Peer& peer = Read(type, file);
            *out = &peer;
            AwaitEnd(peer);
        };
    }

    std::string xclip_;

  private:
    Peer& Start(const std::vector<std::string>& args, const std::string& in,
                const std::string& out) {
        peers_.push_back(std::make_unique<Peer>(args, in, out));
        return *peers_.back();
    }

    std::vector<std::unique_ptr<Peer>> peers_;
    bool running_ = false;
};

using qtbackend::testing::LoadPicture;

bool Lists(const Bytes& targets, const std::string& type) {
    const std::string text(targets.begin(), targets.end());
    return text.find(type + "\n") != std::string::npos;
}

struct PasteCase {
    const char* name;
    const char* type;
    bool bmp;  // the file is a BMP, else a PNG
};

class XclipPaste : public XclipTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(XclipPaste, PastedAndShownExactly) {
    const PasteCase& c = GetParam();
    constexpr int kW = 40, kH = 30;
    const Bytes dib = PatternDib(kW, kH);
    std::string file = Path("offered");
    if (c.bmp) {
        Write("offered", harness::MakeFile(dib));
    } else {
        ASSERT_TRUE(qtbackend::testing::SavePicture(pictures::Make(kW, kH, Pattern), file, "PNG"));
    }
    Bytes block;
    std::vector<std::uint32_t> shown;
    Run({[&](DibWindow&) {
             Peer& peer = Offer(c.type, file);
             ASSERT_TRUE(peer.Started());
             AwaitFormat(c.bmp ? CF_DIB : CF_BITMAP, peer);
         },
         [&](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE)); },
         [&](DibWindow& w) {
             block = harness::BlockOf(w);
             automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, kW, kH}, shown);
         }});
    if (c.bmp) {
        EXPECT_EQ(block, dib);
    } else {
        ASSERT_GE(block.size(), 40u);
        EXPECT_EQ(block[14], 24);  // the display's format
    }
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kW * kH));
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(shown[static_cast<std::size_t>(y * kW + x)] & 0xFFFFFFu, Pattern(x, y))
                << c.name << " " << x << "," << y;
        }
    }
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, XclipPaste,
                         ::testing::Values(PasteCase{"png", "image/png", false},
                                           PasteCase{"bmp", "image/bmp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
    const char* name;
    UINT command;
};

class XclipCopy : public XclipTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(XclipCopy, ReadByXclip) {
    const CopyCase& c = GetParam();
    constexpr int kW = 23, kH = 17;
    const Bytes dib = PatternDib(kW, kH);
    files = {Write("DOC.BMP", harness::MakeFile(dib))};
    Peer* targets = nullptr;
    Peer* png = nullptr;
    Peer* bmp = nullptr;
    Run({harness::ChooseOpen,
         [&](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, c.command)); },
         ReadAs("TARGETS", Path("targets"), &targets), ReadAs("image/png", Path("out.png"), &png),
         ReadAs("image/bmp", Path("out.bmp"), &bmp)});
    for (const Peer* p : {targets, png, bmp}) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->Succeeded()) << c.name;
    }
    const Bytes listed = harness::ReadAll(Path("targets"));
    EXPECT_TRUE(Lists(listed, "image/png")) << c.name;
    EXPECT_TRUE(Lists(listed, "image/bmp")) << c.name;
    EXPECT_TRUE(pictures::Shows(LoadPicture(Path("out.png")), kW, kH, Pattern)) << c.name;
    EXPECT_TRUE(pictures::Shows(LoadPicture(Path("out.bmp")), kW, kH, Pattern)) << c.name;
    if (c.command == IDM_COPYDIB) {
        // The block itself, behind the file header.
        EXPECT_EQ(harness::ReadAll(Path("out.bmp")), harness::MakeFile(dib));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, XclipCopy,
                         ::testing::Values(CopyCase{"copy", IDM_COPY},
                                           CopyCase{"copy_dib", IDM_COPYDIB}),
                         [](const auto& info) { return std::string(info.param.name); });

// 4000 x 3000 at 24 bits: 36 MB, far beyond one X request, both ways.
TEST_F(XclipTest, LargeImageBothWays) {
    constexpr LONG kW = 4000, kH = 3000;
    const Bytes file = harness::MakeFile(PatternDib(kW, kH));
    const std::string in = Write("large.bmp", file);
    bool pastedSame = false;
    Peer* offer = nullptr;
    Peer* out = nullptr;
    Run({[&](DibWindow&) {
             offer = &Offer("image/bmp", in);
             AwaitFormat(CF_DIB, *offer);
         },
         [&](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE)); },
         [&](DibWindow& w) {
             const Bytes block = harness::BlockOf(w);
             pastedSame = block.size() + 14 == file.size() &&
                          std::equal(block.begin(), block.end(), file.begin() + 14);
             // From here on only the program can serve the picture.
             offer->Stop();
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_COPYDIB));
         },
         ReadAs("image/bmp", Path("out.bmp"), &out)});
    EXPECT_TRUE(pastedSame);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->Succeeded());
    EXPECT_TRUE(harness::ReadAll(Path("out.bmp")) == file);
}

}  // namespace
