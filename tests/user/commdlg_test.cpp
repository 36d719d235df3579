// The open and save dialogs and the colour chooser: what reaches a test's
// handler, the checks every choice goes through, and the real Qt dialogs.

#include "platform/qt/qt_color_dialog.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/testing/real_input.h"
#include "platform/qt/testing/widget_probe.h"
#include "platform/testing/automation.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The user's configuration folder of this process, empty at start: nothing
// may be written there.
fs::path g_config;

// Runs once around all the tests of the program, so they share one runtime and one configuration
// folder, and what an earlier test wrote there is still seen by a later one.
class RuntimeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array, and
        // afterwards it holds the name of the new folder.
        char pattern[] = "/tmp/pixmend-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_config = pattern;
        // Has to come before InitRuntime, so that whatever is written from startup on goes to the
        // empty folder and not to the real configuration. setenv copies the value, so the local
        // array may go away.
        setenv("XDG_CONFIG_HOME", pattern, 1);
        // Static because Qt keeps using the arguments for as long as the application lives, long
        // after SetUp has returned.
        static char name[] = "commdlg_test";
        static char* argv[] = {name, nullptr};
        automation::InitRuntime(1, argv);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::error_code ec;
        fs::remove_all(g_config, ec);
    }
};
// The initialiser runs before main, early enough for the registration to count. GoogleTest takes
// over the object and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// Takes what is queued until the quit message; true when it came.
bool QuitIsPending() {
    MSG msg;
    // The cap of 1000 keeps messages that post new ones from holding the test for ever. PM_REMOVE
    // takes the quit message out as well, so it cannot end a dialog in the next test.
    for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT)
            return true;
        DispatchMessage(&msg);
    }
    return false;
}

// A filter is a list of pairs, text then pattern, each ended by a zero, with one more zero to end
// the list. The last one is the zero the compiler adds to the literal.
constexpr char kFilter[] = "Bitmap files (*.BMP)\0*.BMP\0";
constexpr DWORD kOpenFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

// A temporary folder and the OPENFILENAME the program fills: a work buffer
// of 82 characters with nMaxFile 80 and a file title of at most 12 bytes.
class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drops the handlers and logs left from before, since the tests count log entries from
        // zero.
        automation::Reset();
        char pattern[] = "/tmp/pixmend-dlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::memset(file_, 0, sizeof file_);
        // The '#' fill shows which bytes a call has written: a title left alone still begins with
        // '#', and a cut one has '#' right behind its zero.
        std::memset(title_, '#', sizeof title_);
        ofn_ = OPENFILENAME{};
        ofn_.lStructSize = 72;
        ofn_.lpstrFilter = kFilter;
        // Filters are counted from 1, so this picks the only pair in kFilter.
        ofn_.nFilterIndex = 1;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = 80;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = 12;
        ofn_.Flags = kOpenFlags;
    }
    void TearDown() override {
        // The handler set by Answer holds a pointer to this fixture, so it has to be dropped
        // before the object goes away.
        automation::Reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Creates a small file that really exists, which the must-exist flags require, and returns its
    // full path. The temporary stream closes the file at the end of the statement.
    std::string Touch(const std::string& name) {
        const fs::path p = folder_ / name;
        std::ofstream(p) << "BM";
        return p.string();
    }
    // Answers the file dialog with `answers` in turn, then cancels.
    void Answer(std::vector<std::optional<std::string>> answers) {
        answers_ = std::move(answers);
        // Each time the dialog is shown the next answer is used. Once they run out the answer is a
        // cancel, so a dialog that asks more often than expected ends instead of looping.
        automation::OnFileDialog([this](const automation::FileDialogCall&) {
            if (asked_ >= answers_.size())
                return std::optional<std::string>();
            return answers_[asked_++];
        });
    }
    // Every message box gets the same answer. How many there were, and what they said, is read
    // from the log afterwards.
    void AnswerBoxes(SHORT answer) {
        automation::OnMessageBox([answer](const automation::MessageBoxCall&) { return answer; });
    }

    fs::path folder_;
    char file_[82];
    char title_[16];
    OPENFILENAME ofn_;
    std::vector<std::optional<std::string>> answers_;
    std::size_t asked_ = 0;
};

TEST_F(FileDialogTest, HandlerSeesTheCallAndTheChoiceIsDelivered) {
    const std::string path = Touch("FLOWER.BMP");
    // The path is put in the buffer beforehand, as a program does to suggest a file; the handler
    // must see it as the initial file.
    std::strcpy(file_, path.c_str());
    Answer({path});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    ASSERT_EQ(automation::FileDialogLog().size(), 1u);
    const automation::FileDialogCall& call = automation::FileDialogLog().front();
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.initialFile, path);
    EXPECT_EQ(call.filter, "*.BMP");
    EXPECT_EQ(call.flags, kOpenFlags);
    EXPECT_EQ(std::string(file_), path);
    EXPECT_STREQ(title_, "FLOWER.BMP");
    // FLOWER.BMP has 10 characters, and its extension without the dot has 3. A path of 34 bytes
    // gives the offsets 24 and 31.
    EXPECT_EQ(ofn_.nFileOffset, path.size() - 10);
    EXPECT_EQ(ofn_.nFileExtension, path.size() - 3);
    EXPECT_TRUE(automation::MessageBoxLog().empty());
}

TEST_F(FileDialogTest, CancelLeavesTheBuffersAlone) {
    std::strcpy(file_, "/somewhere/OLD.BMP");
    Answer({std::nullopt});
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_STREQ(file_, "/somewhere/OLD.BMP");
    // A cancel must not even write an empty title, which would replace the first '#' with a zero.
    EXPECT_EQ(title_[0], '#');
}

struct TitleCase {
    const char* name;
    // Counts the closing zero: 12 leaves room for 11 bytes of text, and 1 leaves room for none.
    DWORD maxTitle;
    const char* expected;
};

class FileTitle : public FileDialogTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(FileTitle, IsCutToItsBufferAtACharacterBoundary) {
    const TitleCase c = GetParam();
    ofn_.nMaxFileTitle = c.maxTitle;
    Answer({Touch(c.name)});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_STREQ(title_, c.expected);
    // Nothing may be written behind the zero. Ten letters and a two-byte character make 12 bytes,
    // one more than fits, so the whole character is dropped rather than halved, and title_[11]
    // keeps its '#'. With nine letters the text is exactly 11 bytes, and the check falls on
    // title_[12].
    EXPECT_EQ(title_[std::strlen(c.expected) + 1], '#');
}

// "\xC3\xA9" is one two-byte character.
INSTANTIATE_TEST_SUITE_P(
    Names, FileTitle,
    ::testing::Values(TitleCase{"A.BMP", 12, "A.BMP"}, TitleCase{"ABCDEFG.BMP", 12, "ABCDEFG.BMP"},
                      TitleCase{"ABCDEFGH.BMP", 12, "ABCDEFGH.BM"},
                      TitleCase{"abcdefghij\xC3\xA9.bmp", 12, "abcdefghij"},
                      TitleCase{"abcdefghi\xC3\xA9.bmp", 12, "abcdefghi\xC3\xA9"},
                      TitleCase{"x.bmp", 1, ""}));

TEST_F(FileDialogTest, TooLongPathIsRefusedAndAskedAgain) {
    // nMaxFile 80: 79 bytes and the zero fit, 80 bytes do not.
    const std::size_t base = (folder_ / "").string().size();
    const std::string fits = Touch(std::string(79 - base - 4, 'a') + ".BMP");
    const std::string tooLong = Touch(std::string(80 - base - 4, 'b') + ".BMP");
    ASSERT_EQ(fits.size(), 79u);
    ASSERT_EQ(tooLong.size(), 80u);
    AnswerBoxes(IDOK);
    Answer({tooLong, fits});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(std::string(file_), fits);
    ASSERT_EQ(automation::FileDialogLog().size(), 2u);
    // The dialog comes back with the refused path in it, so the user can shorten it instead of
    // starting over.
    EXPECT_EQ(automation::FileDialogLog()[1].initialFile, tooLong);
    ASSERT_EQ(automation::MessageBoxLog().size(), 1u);
    EXPECT_NE(automation::MessageBoxLog().front().text.find("too long"), std::string::npos);
    EXPECT_EQ(automation::MessageBoxLog().front().style & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(FileDialogTest, TooLongPathThenCancelIsACancel) {
    std::strcpy(file_, "KEEP.BMP");
    AnswerBoxes(IDOK);
    Answer({"/" + std::string(100, 'c') + ".BMP", std::nullopt});
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    // The refused path must not reach the buffer, though it was chosen before the cancel.
    EXPECT_STREQ(file_, "KEEP.BMP");
    EXPECT_EQ(automation::FileDialogLog().size(), 2u);
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileOrFolder) {
    const std::string present = Touch("HERE.BMP");
    AnswerBoxes(IDOK);
    // Two refusals and then a file that exists: each refusal shows one message and asks again, so
    // two boxes are expected.
    Answer({(folder_ / "GONE.BMP").string(), (folder_ / "nofolder" / "X.BMP").string(), present});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(std::string(file_), present);
    ASSERT_EQ(automation::MessageBoxLog().size(), 2u);
    EXPECT_NE(automation::MessageBoxLog()[0].text.find("GONE.BMP"), std::string::npos);
    EXPECT_NE(automation::MessageBoxLog()[1].text.find("nofolder"), std::string::npos);
}

TEST_F(FileDialogTest, OpenWithoutFileMustExistTakesAMissingFile) {
    // Without the must-exist flags a missing file is an ordinary choice. No message box handler is
    // set, as none should be needed.
    ofn_.Flags = 0;
    const std::string missing = (folder_ / "NEW.BMP").string();
    Answer({missing});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(std::string(file_), missing);
}

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst) {
    ofn_.Flags = kSaveFlags;
    const std::string existing = Touch("OLD.BMP");
    const std::string fresh = (folder_ / "NEW.BMP").string();

    // No sends the user back to the dialog. The second answer does not exist yet, so it is taken
    // without a question, and the log holds a single box.
    AnswerBoxes(IDNO);
    Answer({existing, fresh});
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_EQ(std::string(file_), fresh);
    ASSERT_EQ(automation::MessageBoxLog().size(), 1u);
    const automation::MessageBoxCall& prompt = automation::MessageBoxLog().front();
    EXPECT_NE(prompt.text.find("OLD.BMP already exists"), std::string::npos);
    EXPECT_EQ(prompt.style & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(automation::FileDialogLog().front().save);

    // Reset drops the logs and both handlers, so the handlers are set again below. asked_ belongs
    // to the fixture and stands at 2 by now: left there, it would be past the end of the new
    // one-entry list, and the handler would cancel.
    automation::Reset();
    asked_ = 0;
    AnswerBoxes(IDYES);
    Answer({existing});
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_EQ(std::string(file_), existing);
    EXPECT_EQ(automation::MessageBoxLog().size(), 1u);
}

TEST_F(FileDialogTest, SaveWithoutOverwritePromptDoesNotAsk) {
    ofn_.Flags = OFN_PATHMUSTEXIST;
    const std::string existing = Touch("OLD.BMP");
    Answer({existing});
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_TRUE(automation::MessageBoxLog().empty());
}

// Pumps until `ready` holds or a few seconds have passed.
template <typename F>
bool PumpUntil(F ready) {
    // The steady clock is not moved by changes to the system time. The condition is tested before
    // the deadline, so a state already reached returns at once without pumping, and the short
    // sleep leaves time to the threads that read folders.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        automation::ProcessPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(FileDialogTest, RealDialogFilterMatchesAnyLetterCase) {
    for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", "d.txt", "e.bmp.txt"})
        Touch(name);
    qtbackend::FileDialogRequest request;
    request.directory = folder_.string();
    request.filters = {{"Bitmap files (*.BMP)", {"*.BMP"}}};
    bool finished = false;
    // Open returns while the dialog is still up. The callback marks its end, so finished must
    // outlive the dialog.
    auto dialog = qtbackend::QtFileDialog::Open(request, [&finished]() { finished = true; });
    ASSERT_NE(dialog, nullptr);
    std::optional<std::vector<std::string>> listed;
    // The folder is read in the background, so the list is polled: it may be missing or incomplete
    // at first.
    ASSERT_TRUE(PumpUntil([&]() {
        listed = dialog->ListedFiles();
        return listed && listed->size() >= 3;
    }));
    // The dialog's own order is not what is tested. Sorted by bytes, capitals come first, hence
    // B.BMP before a.bmp.
    std::sort(listed->begin(), listed->end());
    EXPECT_EQ(*listed, (std::vector<std::string>{"B.BMP", "a.bmp", "c.Bmp"}));

    // A bare name is looked up in the folder shown, and Choice returns the full path. The end is
    // reported before Accept returns, so nothing is pumped here.
    dialog->Accept("B.BMP");
    EXPECT_TRUE(finished);
    ASSERT_TRUE(dialog->Choice().has_value());
    EXPECT_EQ(fs::path(*dialog->Choice()), fs::canonical(folder_ / "B.BMP"));
}

// Opens the real dialog on `folder` listing every file, and waits until it
// has listed at least `count` of them.
std::unique_ptr<qtbackend::QtFileDialog> ShowFolder(const fs::path& folder, std::size_t count,
                                                    bool* finished) {
    qtbackend::FileDialogRequest request;
    request.directory = folder.string();
    request.filters = {{"All files", {"*"}}};
    auto dialog = qtbackend::QtFileDialog::Open(request, [finished]() { *finished = true; });
    // A dialog that does not list enough files in time is closed and given back as null, so
    // callers need a single check for both failures.
    if (dialog && !PumpUntil([&]() {
            const auto listed = dialog->ListedFiles();
            return listed && listed->size() >= count;
        })) {
        dialog.reset();
    }
    return dialog;
}

// Types and icons come from the names: a file whose name says nothing is not
// read, nor a FIFO (which the dialog does not list), where a read blocks.
TEST_F(FileDialogTest, RealDialogOpensNoFileItLists) {
    std::ofstream(folder_ / "notes") << "plain words, no extension";
    Touch("A.BMP");
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    // Without IN_NONBLOCK the read further down would wait for ever in the good case, where no
    // event has come.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watches are set after the files are written and before the dialog opens, so creating the
    // files does not count and the dialog's first look at them does.
    for (const char* name : {"notes", "A.BMP", "pipe"}) {
        ASSERT_GE(inotify_add_watch(watch, (folder_ / name).c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    bool finished = false;
    // Three entries exist, but the count is 2 because the FIFO is not listed; waiting for 3 would
    // time out.
    auto dialog = ShowFolder(folder_, 2, &finished);
    ASSERT_NE(dialog, nullptr);
    dialog->Cancel();
    char events[4096];
    // With no event queued the read gives -1. Any positive count means that one of the watched
    // files was opened or read.
    EXPECT_LE(read(watch, events, sizeof events), 0) << "a listed file was opened";
    close(watch);
}

// A full path typed at once, into a folder whose one-letter name the path
// goes through, is taken by Enter.
TEST_F(FileDialogTest, RealDialogTakesATypedFullPath) {
    const fs::path shown = folder_ / "g";
    fs::create_directory(shown);
    fs::create_directory(folder_ / "q");
    for (int i = 0; i < 24; ++i)
        std::ofstream(shown / ("pal" + std::to_string(i) + ".bmp")) << "BM";
    const std::string typed = (shown / "pal8.bmp").string();
    bool finished = false;
    // Waits for all 24 files, so that the names the dialog could offer as completions are there
    // while the path is typed.
    auto dialog = ShowFolder(shown, 24, &finished);
    ASSERT_NE(dialog, nullptr);
    qtbackend::testing::TypeRealText(typed.c_str());
    qtbackend::testing::TypeRealKey(VK_RETURN);
    // The key goes through the window system, so the result arrives only with later events and has
    // to be pumped for, unlike after Accept.
    ASSERT_TRUE(PumpUntil([&]() { return finished; }));
    ASSERT_TRUE(dialog->Choice().has_value());
    EXPECT_EQ(fs::path(*dialog->Choice()), fs::canonical(typed));
}

// A path into a folder that does not exist is refused at every Enter: the
// dialog that comes back must not take it as its bare name in the folder it
// shows.
TEST_F(FileDialogTest, RealSaveDialogRefusesAMissingFolderAtEveryEnter) {
    ofn_.Flags = kSaveFlags;
    std::strcpy(file_, (folder_ / "START.BMP").c_str());
    AnswerBoxes(IDOK);
    const std::string typed = (folder_ / "nofolder" / "deeper" / "X.BMP").string();
    // GetSaveFileName does not return until the dialog ends, so the keys are sent from the idle
    // hook, and step records how far it has come: path typed, second Enter sent, Escape sent.
    int step = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    automation::SetIdleHook([&]() {
        // If a step never comes, the quit message ends the dialog so that the test fails instead
        // of hanging. The QuitIsPending check at the end tells this way out from the intended one.
        if (std::chrono::steady_clock::now() > end) {
            PostQuitMessage(0);
            return false;
        }
        // Back soon: the next step may wait for a dialog to come up.
        PostMessage(nullptr, WM_NULL, 0, 0);
        qtbackend::testing::ActiveWindowInfo active;
        // Keys go to the active window, so nothing is typed while the message box, or no window at
        // all, is in front.
        if (!qtbackend::testing::ActiveWindow(&active) || active.title != "Save As")
            return true;
        // The number of boxes so far shows that the last Enter was refused. Each step waits for
        // its own count, so no key is sent before the previous one has had its effect.
        const std::size_t refused = automation::MessageBoxLog().size();
        if (step == 0) {
            qtbackend::testing::TypeRealText(typed.c_str());
            qtbackend::testing::TypeRealKey(VK_RETURN);
            step = 1;
        } else if (step == 1 && refused == 1) {
            // Enter alone, with nothing typed: this tests the text the dialog came back with.
            qtbackend::testing::TypeRealKey(VK_RETURN);
            step = 2;
        } else if (step == 2 && refused == 2) {
            qtbackend::testing::TypeRealKey(VK_ESCAPE);
            step = 3;
            return false;
        }
        return true;
    });
    EXPECT_FALSE(GetSaveFileName(&ofn_)) << "saved as " << file_;
    EXPECT_EQ(step, 3);
    ASSERT_EQ(automation::MessageBoxLog().size(), 2u);
    // The message must name the missing folder with its parent, which shows that the path was not
    // reduced to its last part.
    for (const automation::MessageBoxCall& box : automation::MessageBoxLog())
        EXPECT_NE(box.text.find("nofolder/deeper\nThe folder does not exist"), std::string::npos)
            << box.text;
    EXPECT_FALSE(QuitIsPending());
}

// Nothing of a dialog (its folder, its history) goes into the user's
// configuration, so no later run starts where this one ended.
TEST_F(FileDialogTest, RealDialogKeepsNothing) {
    Touch("A.BMP");
    bool finished = false;
    auto dialog = ShowFolder(folder_, 1, &finished);
    ASSERT_NE(dialog, nullptr);
    dialog->Accept("A.BMP");
    EXPECT_TRUE(finished);
    // The dialog is destroyed and its pending events are handled before the folder is checked, so
    // anything written while closing is caught as well.
    dialog.reset();
    automation::ProcessPending();
    EXPECT_TRUE(fs::is_empty(g_config));
}

// The detail view reads whole once the folder is read: no column cut short
// (sizes, types, dates) and none beyond the view's edge.
TEST_F(FileDialogTest, RealDialogShowsEveryColumnWhole) {
    // Names of different lengths, one of them long, so the name column has to make room for it
    // without pushing the others out of view.
    for (const char* name : {"holiday-photo-scan.bmp", "B.BMP", "logo.bmp"})
        Touch(name);
    bool finished = false;
    auto dialog = ShowFolder(folder_, 3, &finished);
    ASSERT_NE(dialog, nullptr);
    automation::ProcessPending();
    EXPECT_EQ(qtbackend::testing::CutFileDialogColumns(), 0);
    dialog->Cancel();
}

// Each dialog reads as the window it is, also one made where an earlier one
// lay in memory: its deletion reaches Qt's accessibility cache, which would
// otherwise take the new dialog for the deleted one and leave it out.
TEST_F(FileDialogTest, RealDialogsReadAsWindowsOneAfterAnother) {
    Touch("A.BMP");
    // Whether a new dialog gets the address of the old one is up to the allocator, so one round
    // would prove little; twenty make a reuse likely.
    for (int round = 0; round < 20; ++round) {
        bool finished = false;
        auto dialog = ShowFolder(folder_, 1, &finished);
        ASSERT_NE(dialog, nullptr);
        const std::vector<std::string> windows = qtbackend::testing::AccessibleTopLevels();
        EXPECT_NE(std::find(windows.begin(), windows.end(), "dialog Open"), windows.end())
            << "round " << round;
        dialog->Cancel();
        // The old dialog has to be gone, with its pending events handled, before the next round
        // makes a new one.
        dialog.reset();
        automation::ProcessPending();
    }
}

// Without a handler the real dialog waits; a quit message ends it as a cancel.
TEST_F(FileDialogTest, RealDialogEndsOnQuit) {
    std::strcpy(file_, Touch("A.BMP").c_str());
    // Posted before the call, so the dialog finds it as soon as it begins to wait.
    PostQuitMessage(0);
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    // The dialog must leave the quit message for the program's own loop, or the program would go
    // on running after its dialog closed.
    EXPECT_TRUE(QuitIsPending());
}

class ChooseColorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        automation::Reset();
        // Every entry is different, so a colour that ends up in the wrong place is noticed.
        for (int i = 0; i < 16; ++i)
            custom_[i] = RGB(static_cast<BYTE>(i), 0, 0);
        cc_ = CHOOSECOLOR{};
        cc_.lStructSize = 32;
        cc_.rgbResult = RGB(10, 20, 30);
        cc_.lpCustColors = custom_;
        // This flag makes rgbResult the colour the chooser starts with, besides being where the
        // choice is returned.
        cc_.Flags = CC_RGBINIT;
    }
    void TearDown() override { automation::Reset(); }
    COLORREF custom_[16];
    CHOOSECOLOR cc_;
};

TEST_F(ChooseColorTest, OkGivesTheColourAndTheCustomColoursBack) {
    COLORREF seenInitial = 0;
    COLORREF seenCustom5 = 0;
    // The call is passed by reference, so the handler can change the custom colours as a user
    // would. It also refers to locals of this test, which is why the handler must not outlive it.
    automation::OnChooseColor([&](automation::ChooseColorCall& call) -> std::optional<COLORREF> {
        seenInitial = call.initial;
        seenCustom5 = call.custom[5];
        call.custom[3] = RGB(1, 2, 3);
        return RGB(200, 100, 50);
    });
    ASSERT_TRUE(ChooseColor(&cc_));
    EXPECT_EQ(seenInitial, RGB(10, 20, 30));
    EXPECT_EQ(seenCustom5, RGB(5, 0, 0));
    EXPECT_EQ(cc_.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(custom_[3], RGB(1, 2, 3));
    // The neighbour of the changed entry shows that the rest come back as they were.
    EXPECT_EQ(custom_[4], RGB(4, 0, 0));
}

TEST_F(ChooseColorTest, CancelChangesNothing) {
    automation::OnChooseColor([](automation::ChooseColorCall& call) -> std::optional<COLORREF> {
        // The change is made before the cancel, so the program's array must not be written until
        // the user has accepted.
        call.custom[0] = RGB(9, 9, 9);
        return std::nullopt;
    });
    EXPECT_FALSE(ChooseColor(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(custom_[0], RGB(0, 0, 0));
}

TEST_F(ChooseColorTest, RealChooserShowsTheColoursItIsGiven) {
    // A reference to the array rather than a pointer, so that its length of 16 stays part of the
    // type.
    const COLORREF(&custom)[16] = custom_;
    bool finished = false;
    auto dialog = qtbackend::QtColorDialog::Open(nullptr, RGB(10, 20, 30), custom,
                                                 [&finished]() { finished = true; });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Current(), RGB(10, 20, 30));
    COLORREF read[16];
    dialog->ReadCustom(read);
    EXPECT_TRUE(std::equal(std::begin(read), std::end(read), std::begin(custom_)));
    // Sets a colour other than the initial one, so that Choice cannot pass by returning the colour
    // the dialog was opened with.
    dialog->SetCurrent(RGB(7, 8, 9));
    dialog->Accept();
    EXPECT_TRUE(finished);
    EXPECT_EQ(dialog->Choice(), std::optional<COLORREF>(RGB(7, 8, 9)));
}

TEST_F(ChooseColorTest, RealChooserEndsOnQuitAsACancel) {
    // As with the file dialog, the quit counts as a cancel: the colour stays as it was, and the
    // message is left in the queue.
    PostQuitMessage(0);
    EXPECT_FALSE(ChooseColor(&cc_));
    EXPECT_EQ(cc_.rgbResult, RGB(10, 20, 30));
    EXPECT_TRUE(QuitIsPending());
}

}  // namespace
