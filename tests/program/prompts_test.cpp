// The unsaved-changes question on close, on the end of the session and
// before Open, with every answer, and with a Yes whose save does not succeed.
#include "program_harness.h"

namespace {

using harness::Bytes;

// Checks the three places where unsaved changes can be lost: closing the window, ending the
// session and opening another file. In the parameterised tests one step opens a small bitmap, the
// next calls Prepare to mark it changed and set up how a save would end, then triggers the
// question, and a last step sees whether the window and image survived. Answers must be queued
// before Run, since the question is answered from the queue while the triggering step is still
// running.
constexpr char kQuestion[] = "Do you want to save this bitmap?";

Bytes SmallFile() {
    return harness::MakeFile(harness::MakeDib(
        4, 3, 24, {}, [](LONG x, LONG y) { return static_cast<DWORD>(0x102030 * (x + 1) + y); }));
}

// How the save behind a Yes turns out.
enum class SaveOutcome { None, Written, DialogCancelled, WriteFails };

// Opens a file, marks the image changed and arranges the save's outcome.
void Prepare(DibWindow& w, SaveOutcome outcome) {
    // The image must already be open. Clearing the mark stands in for an edit; None and Written
    // need nothing more, because the name from Open is still valid and a save goes back to that
    // file.
    w.saved = 0;
    if (outcome == SaveOutcome::DialogCancelled) {
        w.fileName[0] = '\0';  // Save goes through the Save As dialog
    } else if (outcome == SaveOutcome::WriteFails) {
        // The name is swapped without a dialog, so Save goes straight to a device that opens but
        // reports no space on writing.
        std::strcpy(w.fileName, "/dev/full");
    }
}

struct CloseCase {
    const char* name;
    SHORT answer;
    // Matters only when the answer is Yes; the other rows use None.
    SaveOutcome outcome;
    bool closes;
    bool written;
};

class ClosePrompt : public harness::ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosePrompt, Answers) {
    const CloseCase& c = GetParam();
    std::string path = Write("DOC.BMP", SmallFile());
    // Nothing is queued beyond the first Open, so a Save As dialog behind a Yes finds the queue
    // empty and counts as cancelled.
    files = {path};
    // Only the question uses this answer. A later box, such as a writing error, gets the harness
    // default of OK.
    answers = {c.answer};
    bool stillOpen = false;
    SHORT rc = Run({harness::ChooseOpen,
                    [&](DibWindow& w) {
                        Prepare(w, c.outcome);
                        std::filesystem::remove(path);  // a save shows up as a new file
                        automation::ClickCloseBox(w.hwnd);
                    },
                    [&](DibWindow& w) {
                        // Reached only if the window survived the close box; otherwise the idle
                        // hook finds no window and runs no further step.
                        stillOpen = true;
                        EXPECT_EQ(w.hasImage, 1);
                        // Cancel, a cancelled dialog and a failed write must all leave the image
                        // marked as unsaved.
                        EXPECT_EQ(w.saved, 0);
                    }});
    EXPECT_EQ(stillOpen, !c.closes) << c.name;
    // Holds for the refused closes too, as Run destroys the window after the last step.
    EXPECT_EQ(rc, 0);
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kQuestion);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
    // The file was deleted before the close, so it exists again only if the save wrote it. Of the
    // five cases that is `yes_saved` alone.
    EXPECT_EQ(std::filesystem::exists(path), c.written) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Close, ClosePrompt,
    ::testing::Values(CloseCase{"cancel", IDCANCEL, SaveOutcome::None, false, false},
                      CloseCase{"no", IDNO, SaveOutcome::None, true, false},
                      CloseCase{"yes_saved", IDYES, SaveOutcome::Written, true, true},
                      CloseCase{"yes_dialog_cancelled", IDYES, SaveOutcome::DialogCancelled, false,
                                false},
                      CloseCase{"yes_write_fails", IDYES, SaveOutcome::WriteFails, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// This test shares the fixture but is not parameterised, so it must not call GetParam.
TEST_F(ClosePrompt, NoImageClosesAtOnceWithExitCode0) {
    SHORT rc = Run({[](DibWindow& w) { automation::ClickCloseBox(w.hwnd); },
                    [](DibWindow&) { ADD_FAILURE() << "still open"; }});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClosePrompt, SavedImageExitsAtOnce) {
    // Open leaves the image marked as saved, so Exit has nothing to ask.
    files = {Write("DOC.BMP", SmallFile())};
    SHORT rc = Run({harness::ChooseOpen,
                    [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_EXIT); },
                    [](DibWindow&) { ADD_FAILURE() << "still open"; }});
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ClosePrompt, ExitAsksTheSameQuestion) {
    files = {Write("DOC.BMP", SmallFile())};
    answers = {IDCANCEL};
    bool stillOpen = false;
    Run({harness::ChooseOpen,
         [](DibWindow& w) {
             // Set directly rather than through Prepare, because the answer is Cancel and no save
             // follows.
             w.saved = 0;
             automation::ChooseMenuCommand(w.hwnd, IDM_EXIT);
         },
         [&](DibWindow&) { stillOpen = true; }});
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kQuestion);
}

struct SessionCase {
    const char* name;
    SHORT answer;
    SaveOutcome outcome;
    bool mayEnd;
};

class SessionPrompt : public harness::ProgramTest,
                      public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionPrompt, Answers) {
    const SessionCase& c = GetParam();
    files = {Write("DOC.BMP", SmallFile())};
    answers = {c.answer};
    // Starts as the opposite of the expected result, so a step that never runs fails the check
    // instead of passing by chance.
    bool mayEnd = !c.mayEnd;
    bool stillOpen = false;
    Run({harness::ChooseOpen,
         [&](DibWindow& w) {
             Prepare(w, c.outcome);
             // The question is asked and answered inside this call, which returns whether the
             // session may end.
             mayEnd = automation::RequestEndSession();
         },
         [&](DibWindow& w) {
             stillOpen = true;
             EXPECT_EQ(w.hasImage, 1);
         }});
    EXPECT_EQ(mayEnd, c.mayEnd) << c.name;
    EXPECT_TRUE(stillOpen);  // the window is not destroyed here
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kQuestion);
}

INSTANTIATE_TEST_SUITE_P(
    EndSession, SessionPrompt,
    ::testing::Values(SessionCase{"cancel", IDCANCEL, SaveOutcome::None, false},
                      SessionCase{"no", IDNO, SaveOutcome::None, true},
                      SessionCase{"yes_saved", IDYES, SaveOutcome::Written, true},
                      SessionCase{"yes_dialog_cancelled", IDYES, SaveOutcome::DialogCancelled,
                                  false},
                      SessionCase{"yes_write_fails", IDYES, SaveOutcome::WriteFails, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionPrompt, NothingUnsavedMayEndWithoutAsking) {
    bool mayEnd = false;
    // No file was opened, so the request must be granted without a box.
    Run({[&](DibWindow&) { mayEnd = automation::RequestEndSession(); }});
    EXPECT_TRUE(mayEnd);
    EXPECT_TRUE(Boxes().empty());
}

struct OpenCase {
    const char* name;
    SHORT answer;
    SaveOutcome outcome;
    // Whether the Open dialog itself appears; it must not when the user cancels or the save behind
    // a Yes does not succeed.
    bool dialogShown;
};

class OpenPrompt : public harness::ProgramTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenPrompt, Answers) {
    const OpenCase& c = GetParam();
    std::string first = Write("FIRST.BMP", SmallFile());
    std::string second = Write("SECOND.BMP", SmallFile());
    // The Save As dialog of the cancelled case takes the second answer.
    files = {first};
    if (c.outcome == SaveOutcome::DialogCancelled)
        files.push_back(std::nullopt);
    // For the cancelled save the queue is FIRST, cancel, SECOND. Save As uses up the cancel, so
    // SECOND stays unused unless Open is wrongly shown.
    files.push_back(second);
    answers = {c.answer};
    std::size_t dialogsBefore = 0;
    Run({harness::ChooseOpen,
         [&](DibWindow& w) {
             Prepare(w, c.outcome);
             // One dialog, the first Open, is logged by now; the loop in the next step starts
             // after it.
             dialogsBefore = automation::FileDialogLog().size();
             harness::ChooseOpen(w);
         },
         [&](DibWindow& w) {
             bool openShown = false;
             for (std::size_t i = dialogsBefore; i < automation::FileDialogLog().size(); ++i) {
                 // Save As dialogs are logged in the same list, so they are told apart by `save`
                 // and do not count as Open being shown.
                 openShown = openShown || !automation::FileDialogLog()[i].save;
             }
             EXPECT_EQ(openShown, c.dialogShown) << c.name;
             if (c.dialogShown) {
                 // The title shows that the new file was really loaded, not merely that a dialog
                 // came up.
                 EXPECT_EQ(harness::Title(w), "Pixmend : SECOND.BMP");
             } else {
                 EXPECT_EQ(w.saved, 0);
                 EXPECT_EQ(w.hasImage, 1);
             }
         }});
    // The dialog checks are inside the third step, so it has to have run.
    EXPECT_EQ(stepsRun, 3u);
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kQuestion);
}

INSTANTIATE_TEST_SUITE_P(
    BeforeOpen, OpenPrompt,
    ::testing::Values(OpenCase{"cancel", IDCANCEL, SaveOutcome::None, false},
                      OpenCase{"no", IDNO, SaveOutcome::None, true},
                      OpenCase{"yes_saved", IDYES, SaveOutcome::Written, true},
                      OpenCase{"yes_dialog_cancelled", IDYES, SaveOutcome::DialogCancelled, false},
                      OpenCase{"yes_write_fails", IDYES, SaveOutcome::WriteFails, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
