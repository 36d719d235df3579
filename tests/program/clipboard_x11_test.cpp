// The clipboard with another program as the peer: xclip on a real X server
// (an Xvfb started for this test program). Skipped where no X server can be
// started. While xclip reads what the program owns, the program's loop keeps
// running and serves it.
#include "program_harness.h"
#include "platform/qt/testing/real_input.h"
#include "platform/qt/testing/widget_probe.h"
#include "platform/user/clipboard.h"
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

    Peer& Start(const std::vector<std::string>& args, const std::string& in,
                const std::string& out) {
        peers_.push_back(std::make_unique<Peer>(args, in, out));
        return *peers_.back();
    }

    std::string xclip_;

  private:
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

// ---- Another program that misbehaves on purpose: it takes the clipboard
// and then answers nothing, announces a picture it never sends, dies half-way
// through a transfer, or sends slowly.

constexpr char kNoBitmap[] = "Clipoard contains no bitmap";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class MisbehavingOwner : public XclipTest {
  protected:
    void SetUp() override {
        XclipTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        automation::OnMessageBox([this](const automation::MessageBoxCall& call) -> SHORT {
            boxes.push_back(call.text);
            boxTimes.push_back(Clock::now());
            return IDOK;
        });
    }

    // Starts the test's own owner with `args`; the next step waits until it
    // holds the clipboard.
    Peer& Own(std::vector<std::string> args) {
        args.insert(args.begin(), PIXMEND_CLIPBOARD_PEER);
        said_ = Path("owner" + std::to_string(owners_++) + ".out");
        Peer& peer = Start(args, "", said_);
        WaitBeforeNextStep([this, &peer] {
            return Said().find("owning\n") != std::string::npos || peer.Done() || peer.TimedOut();
        });
        return peer;
    }

    // What the owner started last has printed.
    std::string Said() const {
        const Bytes bytes = harness::ReadAll(said_);
        return std::string(bytes.begin(), bytes.end());
    }

    // The next step waits until the clipboard offers some image, as far as
    // the program knows.
    void AwaitAnImage(const Peer& peer) {
        WaitBeforeNextStep([&peer] {
            return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP) ||
                   peer.Done() || peer.TimedOut();
        });
    }

    std::vector<std::string> boxes;
    std::vector<Clock::time_point> boxTimes;

  private:
    std::string said_;
    int owners_ = 0;
};

struct OwnerCase {
    const char* name;
    std::vector<std::string> args;
    bool offersImage;  // what it says, whether or not it sends it
};

const OwnerCase kOwners[] = {
    {"answers_nothing", {"silent"}, false},
    {"never_sends_png", {"announce", "image/png"}, true},
    {"never_sends_bmp", {"announce", "image/bmp"}, true},
    {"dies_halfway", {"incr-dies", "image/bmp"}, true},
};

class EditMenu : public MisbehavingOwner, public ::testing::WithParamInterface<OwnerCase> {};

// The Edit menu shows what is known of the clipboard now: it never asks the
// owner and waits for its answer.
TEST_P(EditMenu, OpensAtOnceWhateverTheOwnerDoes) {
    const OwnerCase& c = GetParam();
    Peer* owner = nullptr;
    Clock::time_point pressed;
    double seconds = -1;
    bool open = false;
    bool pasteEnabled = false;
    Run({[&](DibWindow&) { owner = &Own(c.args); },
         [&](DibWindow&) {
             if (c.offersImage)
                 AwaitAnImage(*owner);
         },
         [&](DibWindow&) {
             pressed = Clock::now();
             ASSERT_TRUE(qtbackend::testing::TypeRealKey('E', false, false, true));
         },
         [&](DibWindow& w) {
             seconds = SecondsSince(pressed);
             open = qtbackend::testing::PopupMenuOpen();
             pasteEnabled = !automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed;
             qtbackend::testing::TypeRealKey(VK_ESCAPE);
         }});
    EXPECT_TRUE(open) << c.name;
    EXPECT_LT(seconds, 1.0) << c.name;
    EXPECT_EQ(pasteEnabled, c.offersImage) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Owners, EditMenu, ::testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

class PasteFromOwner : public MisbehavingOwner, public ::testing::WithParamInterface<OwnerCase> {};

// Ctrl+V with an owner that announces an image and never sends it all ends
// within a few seconds, as a clipboard that announces a format without data.
TEST_P(PasteFromOwner, GivesUpWithinAFewSeconds) {
    const OwnerCase& c = GetParam();
    Peer* owner = nullptr;
    Clock::time_point pressed;
    bool hasImage = true;
    Run({[&](DibWindow&) { owner = &Own(c.args); }, [&](DibWindow&) { AwaitAnImage(*owner); },
         [&](DibWindow&) {
             pressed = Clock::now();
             ASSERT_TRUE(qtbackend::testing::TypeRealKey('V', true));
         },
         [&](DibWindow& w) { hasImage = w.hasImage != 0; }});
    ASSERT_EQ(boxes, std::vector<std::string>{kNoBitmap}) << c.name;
    EXPECT_LT(std::chrono::duration<double>(boxTimes[0] - pressed).count(), 4.5) << c.name;
    EXPECT_FALSE(hasImage) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Owners, PasteFromOwner, ::testing::ValuesIn(kOwners + 1, kOwners + 4),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+V in an edit field takes the first line of another program's text;
// an owner that never sends it is given up on within a few seconds, the
// field as it was.
struct FieldPasteCase {
    const char* name;
    const char* mode;    // of the owner
    const char* type;    // what it serves the text as, if it does
    const char* served;  // the text
    const char* field;   // the width field afterwards: it held "40", the caret at its end
};

constexpr char kPastedLine[] = "40Gr\303\266\303\237e 7";

const FieldPasteCase kFieldPastes[] = {
    {"utf8", "serve", "UTF8_STRING", "Gr\303\266\303\237e 7\r\nsecond line\n", kPastedLine},
    {"latin1", "serve", "STRING", "Gr\366\337e 7\nsecond line", kPastedLine},
    {"never_sent", "announce-text", nullptr, nullptr, "40"},
    {"answers_nothing", "silent", nullptr, nullptr, "40"},
};

class FieldPaste : public MisbehavingOwner, public ::testing::WithParamInterface<FieldPasteCase> {};

TEST_P(FieldPaste, FirstLineOrGivesUp) {
    const FieldPasteCase& c = GetParam();
    constexpr SHORT kWidthField = 100;  // of Change Size
    files = {Write("DOC.BMP", harness::MakeFile(PatternDib(40, 30)))};
    std::vector<std::string> owner = {c.mode};
    if (c.served) {
        const std::string text = c.served;
        owner = {c.mode, c.type, Write("text", Bytes(text.begin(), text.end()))};
    }
    double seconds = -1;
    std::string field;
    Run({harness::ChooseOpen, [&](DibWindow&) { Own(owner); },
         [&](DibWindow& w) {
             automation::OnDialog([&](HWND d, const std::string&) {
                 SetFocus(GetDlgItem(d, kWidthField));
                 automation::SendKey(VK_END);
                 automation::ProcessPending();
                 const Clock::time_point pressed = Clock::now();
                 automation::SendKey('V', true);
                 automation::ProcessPending();
                 seconds = SecondsSince(pressed);
                 field = automation::WindowText(GetDlgItem(d, kWidthField));
                 automation::ClickButton(d, IDCANCEL);
             });
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_SIZE));
         }});
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_LT(seconds, 4.5) << c.name;
    EXPECT_TRUE(boxes.empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Owners, FieldPaste, ::testing::ValuesIn(kFieldPastes),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own fields (the file dialog's name) paste another program's text as
// the program's fields do: the first line, or given up on within a few
// seconds; their context menu opens at once, Paste offered as far as is
// known now.
struct DialogPasteCase {
    const char* name;
    const char* mode;  // of the owner
    const char* type;  // what it serves the text as, if it does
    const char* served;
    const char* field;  // the name field afterwards
    bool pasteOffered;  // by the context menu
};

const DialogPasteCase kDialogPastes[] = {
    {"utf8", "serve", "UTF8_STRING", "Gr\303\266\303\237e 7\r\nsecond line\n",
     "Gr\303\266\303\237e 7", true},
    {"never_sent", "announce-text", nullptr, nullptr, "", true},
    {"answers_nothing", "silent", nullptr, nullptr, "", false},
};

class DialogFieldPaste : public MisbehavingOwner,
                         public ::testing::WithParamInterface<DialogPasteCase> {};

TEST_P(DialogFieldPaste, FirstLineOrGivesUp) {
    const DialogPasteCase& c = GetParam();
    std::vector<std::string> owner = {c.mode};
    if (c.served) {
        const std::string text = c.served;
        owner = {c.mode, c.type, Write("text", Bytes(text.begin(), text.end()))};
    }
    automation::OnFileDialog(nullptr);
    double pasteSeconds = -1, menuSeconds = -1;
    std::string field = "not reached";
    bool menuOpen = false, pasteOffered = !c.pasteOffered;
    bool busy = false, done = false;
    Run({[&](DibWindow&) { Own(owner); },
         [&](DibWindow& w) {
             automation::SetIdleHook([&]() {
                 qtbackend::testing::ActiveWindowInfo active;
                 if (busy || done || !qtbackend::testing::ActiveWindow(&active) ||
                     active.title != "Open")
                     return !done;
                 busy = true;
                 Clock::time_point pressed = Clock::now();
                 qtbackend::testing::TypeRealKey('V', true);
                 qtbackend::testing::HandlePostedEvents();
                 pasteSeconds = SecondsSince(pressed);
                 field = qtbackend::testing::FocusedFieldText();
                 pressed = Clock::now();
                 qtbackend::testing::OpenRealContextMenu();
                 menuSeconds = SecondsSince(pressed);
                 menuOpen = qtbackend::testing::PopupMenuOpen();
                 pasteOffered = qtbackend::testing::PopupItemEnabled("Paste");
                 qtbackend::testing::TypeRealKey(VK_ESCAPE);
                 qtbackend::testing::TypeRealKey(VK_ESCAPE);
                 busy = false;
                 done = true;
                 return false;
             });
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_OPEN));
         }});
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_LT(pasteSeconds, 4.5) << c.name;
    EXPECT_TRUE(menuOpen) << c.name;
    EXPECT_LT(menuSeconds, 1.0) << c.name;
    EXPECT_EQ(pasteOffered, c.pasteOffered) << c.name;
    EXPECT_TRUE(boxes.empty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Owners, DialogFieldPaste, ::testing::ValuesIn(kDialogPastes),
                         [](const auto& info) { return std::string(info.param.name); });

// Paste chosen in such a field's context menu pastes the first line, once
// the menu is gone.
TEST_F(MisbehavingOwner, DialogFieldMenuPastes) {
    const std::string text = "from the menu\nsecond line";
    Own({"serve", "UTF8_STRING", Write("text", Bytes(text.begin(), text.end()))});
    automation::OnFileDialog(nullptr);
    std::string field = "not reached";
    int step = 0;
    Run({[](DibWindow&) {},
         [&](DibWindow& w) {
             automation::SetIdleHook([&]() {
                 // Back soon: the paste may come in a later round.
                 PostMessage(nullptr, WM_NULL, 0, 0);
                 qtbackend::testing::ActiveWindowInfo active;
                 if (!qtbackend::testing::ActiveWindow(&active) || active.title != "Open")
                     return step < 2;
                 if (step == 0) {
                     qtbackend::testing::OpenRealContextMenu();
                     qtbackend::testing::TypeRealKey('P');
                     step = 1;
                 } else if (step == 1 && !qtbackend::testing::FocusedFieldText().empty()) {
                     field = qtbackend::testing::FocusedFieldText();
                     qtbackend::testing::TypeRealKey(VK_ESCAPE);
                     step = 2;
                     return false;
                 }
                 return true;
             });
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_OPEN));
         }});
    EXPECT_EQ(field, "from the menu");
    EXPECT_TRUE(boxes.empty());
}

// Text copied in such a field is pasted back from Qt's own clipboard, which
// answers from this process while the paste waits.
TEST_F(MisbehavingOwner, DialogFieldPastesWhatItCopied) {
    automation::OnFileDialog(nullptr);
    std::string field = "not reached";
    int step = 0;
    Run({[&](DibWindow& w) {
        automation::SetIdleHook([&]() {
            // Back soon: the copy reaches the X server between rounds.
            PostMessage(nullptr, WM_NULL, 0, 0);
            qtbackend::testing::ActiveWindowInfo active;
            if (!qtbackend::testing::ActiveWindow(&active) || active.title != "Open")
                return step < 2;
            if (step == 0) {
                qtbackend::testing::TypeRealText("ab");
                qtbackend::testing::TypeRealKey('A', true);
                qtbackend::testing::TypeRealKey('C', true);
                step = 1;
            } else if (step == 1 && user::ClipboardOffersText()) {
                qtbackend::testing::TypeRealKey(VK_END);
                qtbackend::testing::TypeRealKey('V', true);
                qtbackend::testing::HandlePostedEvents();
                field = qtbackend::testing::FocusedFieldText();
                qtbackend::testing::TypeRealKey(VK_ESCAPE);
                step = 2;
                return false;
            }
            return true;
        });
        EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_OPEN));
    }});
    EXPECT_EQ(field, "abab");
    EXPECT_TRUE(boxes.empty());
}

// While a paste waits, the window repaints: uncovered, it shows again what
// it shows now (the image is gone by then), not what covered it.
TEST_F(MisbehavingOwner, WindowRepaintsWhileAPasteWaits) {
    constexpr LONG kW = 800, kH = 600;
    files = {Write("RED.BMP", harness::MakeFile(harness::MakeDib(
                                  kW, kH, 24, {}, [](LONG, LONG) { return DWORD{0xFF0000}; })))};
    Peer* owner = nullptr;
    Run({harness::ChooseOpen,
         [&](DibWindow& w) {
             RECT r{};
             GetClientRect(w.view->hwnd, &r);
             POINT p{0, 0};
             ClientToScreen(w.view->hwnd, &p);
             const std::string probe = std::to_string(p.x + 8) + "," + std::to_string(p.y + 8) +
                                       "," + std::to_string(r.right - 16) + "," +
                                       std::to_string(r.bottom - 16);
             owner = &Own({"--cover", probe, "announce", "image/bmp"});
         },
         [&](DibWindow&) { AwaitAnImage(*owner); },
         [&](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE)); },
         [](DibWindow&) {}});
    const std::string said = Said();
    EXPECT_NE(said.find("request image/bmp\n"), std::string::npos) << said;
    long magenta = -1, red = -1, total = 0;
    const std::size_t at = said.find("magenta ");
    ASSERT_NE(at, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "magenta %ld red %ld of %ld", &magenta, &red, &total),
              3);
    EXPECT_GT(total, 0);
    EXPECT_EQ(magenta, 0) << "of " << total;
    EXPECT_EQ(red, 0) << "of " << total;
    EXPECT_EQ(boxes, std::vector<std::string>{kNoBitmap});
}

// A transfer that keeps moving is waited for, however long it takes in all.
TEST_F(MisbehavingOwner, SlowTransferThatKeepsMovingIsPasted) {
    // About 450 KB in pieces of 64 KB, one every 400 ms: over 3 s in all.
    const Bytes file = harness::MakeFile(PatternDib(500, 300));
    const std::string in = Write("slow.bmp", file);
    Peer* owner = nullptr;
    Bytes block;
    Run({[&](DibWindow&) {
             owner = &Own({"incr-slow", "image/bmp", in, "400"});
         },
         [&](DibWindow&) { AwaitAnImage(*owner); },
         [&](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE)); },
         [&](DibWindow& w) { block = harness::BlockOf(w); }});
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(block.size() + 14, file.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + 14));
}

// Nothing that was waiting runs during the wait: a command posted behind the
// paste runs after it.
TEST_F(MisbehavingOwner, CommandsWaitingBehindAPasteRunAfterIt) {
    Peer* owner = nullptr;
    Run({[&](DibWindow&) {
             owner = &Own({"announce", "image/bmp"});
         },
         [&](DibWindow&) { AwaitAnImage(*owner); },
         [&](DibWindow& w) {
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
             PostMessage(w.hwnd, WM_COMMAND, IDM_ABOUT, 0);
         },
         [](DibWindow&) {}});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], kNoBitmap);
    EXPECT_NE(boxes[1].find("Pixmend 1.1"), std::string::npos);
}

// What a window painted during the wait does with the clipboard.
struct PaintedDuringWait {
    int paints = 0;
    BOOL opened = TRUE;
    HANDLE data = nullptr;
    BOOL closed = FALSE;
};
PaintedDuringWait g_painted;

LRESULT PainterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps{};
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (g_painted.paints++ == 0) {
        g_painted.opened = OpenClipboard(hwnd);
        g_painted.data = GetClipboardData(CF_DIB);
        // Closes the paste's opening, as any window of the program may.
        g_painted.closed = CloseClipboard();
    }
    return 0;
}

// A window painted while a paste waits may call the clipboard: it finds it
// open, waits for nothing, and when it closes it the data that arrives later
// is not kept.
TEST_F(MisbehavingOwner, PaintingDuringTheWaitMayUseTheClipboard) {
    g_painted = {};
    const Bytes file = harness::MakeFile(PatternDib(400, 200));
    const std::string in = Write("slow.bmp", file);
    WNDCLASS wc{};
    wc.lpfnWndProc = PainterProc;
    wc.hInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x4000));
    wc.lpszClassName = "ClipPainter";
    Peer* owner = nullptr;
    HWND painter = nullptr;
    bool hasImage = true;
    Run({[&](DibWindow&) {
             ASSERT_NE(RegisterClass(&wc), 0);
             painter = CreateWindow("ClipPainter", "painter", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80,
                                    nullptr, nullptr, wc.hInstance, nullptr);
             ASSERT_NE(painter, nullptr);
             ShowWindow(painter, SW_SHOWNORMAL);
             owner = &Own({"incr-slow", "image/bmp", in, "300"});
         },
         [&](DibWindow&) { AwaitAnImage(*owner); },
         [&](DibWindow& w) {
             g_painted.paints = 0;
             InvalidateRect(painter, nullptr, TRUE);
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
         },
         [&](DibWindow& w) {
             hasImage = w.hasImage != 0;
             DestroyWindow(painter);
         }});
    EXPECT_GE(g_painted.paints, 1);
    EXPECT_FALSE(g_painted.opened);
    EXPECT_EQ(g_painted.data, nullptr);
    EXPECT_TRUE(g_painted.closed);
    EXPECT_FALSE(hasImage);
    EXPECT_EQ(boxes, std::vector<std::string>{kNoBitmap});
}

}  // namespace
