/*
 * Times one change to an image and then repeated Undo and Redo of it, in the running program. The
 * steps share a clock start, a phase counter and a fingerprint of the opened image, all locals of
 * RunUndo that must outlive the run. Every Undo has to bring the fingerprint back and every Redo
 * has to make it differ again, so a command that did nothing fails the run instead of giving a
 * fast time.
 */
#include "bench/app_undo.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_measure.h"
#include "bench/app_program_driver.h"
#include "image/dib.h"
#include "platform/testing/automation.h"

#include <cstdio>
#include <vector>

namespace appbench {

namespace {

constexpr SHORT kClientW = 1920;
constexpr SHORT kClientH = 1080;

constexpr SHORT kThresholdEdit = 131;

// The block's size and first bytes (header and colour table): they tell the
// changed image from the opened one.
std::vector<BYTE> Fingerprint(const DibWindow& w) {
    // Copies at most 2048 bytes: a 40-byte header and 256 colours of 4 bytes take 1064, which
    // leaves room for some pixels. A change that keeps the size and touches only later bytes would
    // go unnoticed. An empty result means that the block could not be locked.
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr)
        return {};
    const DWORD size = GlobalSize(w.hDib);
    std::vector<BYTE> print(block, block + (size < 2048 ? size : 2048));
    GlobalUnlock(w.hDib);
    // Appends the size low byte first, so 76800 adds 00 2C 01 00. Blocks that begin alike but
    // differ in length then compare unequal.
    for (int i = 0; i < 4; ++i)
        print.push_back(static_cast<BYTE>(size >> (8 * i)));
    return print;
}

struct Samples {
    std::vector<double> command, toIdle;
};

}  // namespace

bool RunUndo(const std::string& file, bool threshold, int reps) {
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    Samples undo, redo;
    std::vector<double> change;
    std::vector<BYTE> opened;
    int round = 0;
    int phase = 0;
    Clock::time_point start;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    driver.Add([&](DibWindow& w) {
        opened = Fingerprint(w);
        if (opened.empty()) {
            driver.Fail("no image");
            return After::kNow;
        }
        // Set before the command is sent, because a modal dialog would hold SendMessage until
        // someone answered it.
        automation::OnDialog([](HWND d, const std::string&) {
            SetDlgItemText(d, kThresholdEdit, "128");
            automation::ClickButton(d, IDOK);
        });
        start = Clock::now();
        SendMessage(w.hwnd, WM_COMMAND, threshold ? IDM_MONO : IDM_INVERT, 0);
        // SendMessage returns when the command has been handled, so the later repaint is not
        // included. kIdle below lets that repaint finish before the first Undo.
        change.push_back(MillisecondsBetween(start, Clock::now()));
        if (Fingerprint(w) == opened) {
            driver.Fail("the image did not change");
            return After::kNow;
        }
        return After::kIdle;
    });
    // Each round: Undo sent and timed to its return, then Redo, each
    // painted before the next; then Undo chosen from the menu and timed to
    // the repainted view, and Redo the same.
    auto expect = [&](DibWindow& w, bool undone) {
        // After Undo the fingerprint must equal the opened one; after Redo it must merely differ,
        // as the changed image itself is not kept for comparison.
        if ((Fingerprint(w) == opened) != undone) {
            driver.Fail("the image is not the one expected");
            return false;
        }
        return true;
    };
    auto choose = [&](DibWindow& w, WORD command) {
        // This start is read by the next phase, one idle later, so nothing in between may set it
        // again.
        start = Clock::now();
        if (!automation::ChooseMenuCommand(w.hwnd, command)) {
            driver.Fail("Undo or Redo is not available");
            return false;
        }
        return true;
    };
    driver.Add([&](DibWindow& w) {
        // One round takes five calls: 0 and 1 send Undo and Redo, 2 chooses Undo, 3 records it and
        // chooses Redo, 4 records that. Each round thus adds one sample to each of the four lists.
        const int now = phase++;
        switch (now) {
            case 0:
            case 1: {
                const bool back = now == 0;
                start = Clock::now();
                SendMessage(w.hwnd, WM_COMMAND, back ? IDM_UNDO : IDM_REDO, 0);
                (back ? undo : redo).command.push_back(MillisecondsBetween(start, Clock::now()));
                return expect(w, back) ? After::kRepeat : After::kNow;
            }
            case 2:
                return choose(w, IDM_UNDO) ? After::kRepeat : After::kNow;
            case 3:
                // Recorded before expect, so that taking the fingerprint stays out of the time.
                undo.toIdle.push_back(MillisecondsBetween(start, Clock::now()));
                if (!expect(w, true))
                    return After::kNow;
                return choose(w, IDM_REDO) ? After::kRepeat : After::kNow;
            default:
                redo.toIdle.push_back(MillisecondsBetween(start, Clock::now()));
                if (!expect(w, false))
                    return After::kNow;
                phase = 0;
                // Counted at the end of a round, so even a reps of 0 makes one.
                if (++round >= reps)
                    return After::kNow;
                // Nothing is pending: wake the loop for the next round.
                PostMessage(w.hwnd, WM_NULL, 0, 0);
                return After::kRepeat;
        }
    });
    if (!driver.Run()) {
        std::fprintf(stderr, "undo: %s\n", driver.Error().c_str());
        return false;
    }
    std::printf("undo_change what=%s %s\n", threshold ? "threshold" : "invert",
                SummaryFields(Summarise(change)).c_str());
    std::printf("undo_command %s\n", SummaryFields(Summarise(undo.command)).c_str());
    std::printf("undo %s\n", SummaryFields(Summarise(undo.toIdle)).c_str());
    std::printf("redo_command %s\n", SummaryFields(Summarise(redo.command)).c_str());
    std::printf("redo %s\n", SummaryFields(Summarise(redo.toIdle)).c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace appbench
