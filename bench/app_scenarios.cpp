/*
 * Measures opening, saving, repainting and plain reading of a bitmap file, and prints the figures
 * once the work has succeeded. RunOpen, RunSave and RunRepaint queue steps on a ProgramDriver and
 * then call Run, so the order of the Add calls is the order of events in the program; RunRead
 * needs neither driver nor window. TimedRounds makes the timed steps and stores their samples in a
 * shared Rounds, which the scenario summarises after Run returns. Steps hold references to the
 * driver and to locals of the scenario, so Run has to finish inside the function that queued them.
 */
#include "bench/app_scenarios.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_bmp_file.h"
#include "bench/app_measure.h"
#include "bench/app_program_driver.h"
#include "bench/app_shown_pixels.h"
#include "image/dib.h"
#include "platform/automation.h"
#include "platform/qt/testing/present_timing.h"
#include "view/dib_view.h"
#include "view/view_geometry.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace appbench {

namespace {

constexpr SHORT kClientW = 1920;
constexpr SHORT kClientH = 1080;
constexpr int kWarmUpPaints = 3;

// Flushes after each line, so that results already printed are not lost in the buffer if the
// process dies later.
void Line(const std::string& what, const std::string& fields) {
    std::printf("%s %s\n", what.c_str(), fields.c_str());
    std::fflush(stdout);
}

// Gives 0 for a missing file as well as for an empty one; the scenarios treat both as "no file"
// before they start the program.
std::uint64_t FileBytes(const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Times one command or repaint per round: start() issues the work, and the
// round ends at the next idle. Each end also lets Qt show what was painted
// (ProcessPending), timed apart, so that both figures can be told apart.
struct Rounds {
    // A round is in flight between the call that issued the work and the next call of the step.
    // Both sample lists count from the same start, so a toShown value includes the toIdle value of
    // its round.
    int wanted = 0;
    int done = 0;
    bool inFlight = false;
    Clock::time_point start;
    std::vector<double> toIdle;
    std::vector<double> toShown;
};

// Builds one step that is called wanted + 1 times. With wanted = 2, the first call starts round 1,
// the second records it and starts round 2, and the third records that and returns kNow. With
// wanted = 0 it returns at once and leaves no samples. The state sits behind a shared_ptr because
// it must last from call to call and still be readable after the run. A check that returns false
// should have called driver.Fail itself, since the step then merely stops repeating.
Step TimedRounds(ProgramDriver& driver, std::shared_ptr<Rounds> rounds,
                 std::function<bool(DibWindow&)> start,
                 std::function<bool(DibWindow&)> check = nullptr) {
    return [&driver, rounds, start, check](DibWindow& w) {
        if (rounds->inFlight) {
            // Taken before ProcessPending, so that the time to idle leaves out the showing that
            // follows.
            const Clock::time_point idle = Clock::now();
            automation::ProcessPending();
            const Clock::time_point shown = Clock::now();
            rounds->inFlight = false;
            rounds->toIdle.push_back(MillisecondsBetween(rounds->start, idle));
            rounds->toShown.push_back(MillisecondsBetween(rounds->start, shown));
            ++rounds->done;
            // The check runs after both clock readings, so a slow comparison of pixels does not
            // enter the samples. done already counts this round, so a check sees 1 after the
            // first.
            if (check && !check(w))
                return After::kNow;
        }
        if (rounds->done >= rounds->wanted)
            return After::kNow;
        rounds->inFlight = true;
        // The clock starts before the action is issued, so the cost of issuing it is part of the
        // sample.
        rounds->start = Clock::now();
        if (!start(w)) {
            driver.Fail("the timed action could not start");
            return After::kNow;
        }
        return After::kRepeat;
    };
}

std::string ModeFields(WORD mode) {
    return std::string("mode=") + ModeName(mode);
}

// The parts of a full repaint, each timed on its own: the background fill
// that erasing does, and the StretchDIBits call that the view's paint makes
// for the whole client area, both straight onto the view's window context.
struct PaintParts {
    std::vector<double> fill;
    std::vector<double> stretch;
};

// Adds one fill and one stretch sample per iteration. When the block cannot be locked, there is no
// window context, or the pixel offset lies at or beyond the block's size, it adds none and reports
// nothing. The block stays locked throughout because StretchDIBits reads header and pixels
// straight from it.
void TimePaintParts(DibWindow& w, int iterations, PaintParts* parts) {
    RECT client{};
    GetClientRect(w.view->hwnd, &client);
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    // Returning here is balanced: neither a lock nor a window context is held yet.
    if (block == nullptr)
        return;
    const DWORD size = GlobalSize(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, size);
    // Byte offset of the pixels from the start of the block, after the header and what follows it;
    // the loop runs only when it falls inside the block.
    const DWORD bits = DibBits(header);
    HDC dc = GetDC(w.view->hwnd);
    // With COLORONCOLOR a reduction drops rows and columns instead of combining them, which
    // affects what the stretch costs.
    SetStretchBltMode(dc, COLORONCOLOR);
    // A stock object, so it is not deleted afterwards.
    auto* brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    for (int i = 0; i < iterations && dc != nullptr && bits < size; ++i) {
        Clock::time_point t0 = Clock::now();
        FillRect(dc, &client, brush);
        parts->fill.push_back(MillisecondsBetween(t0, Clock::now()));
        RECT dst = client;
        const RECT src = MapRectToSource(w.viewMode, header.biWidth, header.biHeight, client.right,
                                         client.bottom, w.view->GetHPos(), w.view->GetVPos(), &dst);
        // Restarted after MapRectToSource, so that the stretch sample holds the drawing call
        // alone.
        t0 = Clock::now();
        StretchDIBits(dc, dst.left, dst.top, static_cast<SHORT>(dst.right - dst.left),
                      static_cast<SHORT>(dst.bottom - dst.top), src.left, src.top,
                      static_cast<SHORT>(src.right - src.left),
                      static_cast<SHORT>(src.bottom - src.top), block + bits,
                      reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
        parts->stretch.push_back(MillisecondsBetween(t0, Clock::now()));
    }
    if (dc != nullptr)
        ReleaseDC(w.view->hwnd, dc);
    GlobalUnlock(w.hDib);
}

}  // namespace

// Returns string literals, so callers need not free them, and never null: other commands give
// "unknown".
const char* ModeName(WORD mode) {
    switch (mode) {
        case IDM_NORMAL:
            return "normal";
        case IDM_ZOOM200:
            return "zoom200";
        case IDM_ZOOM400:
            return "zoom400";
        case IDM_SHRINK50:
            return "shrink50";
        case IDM_FIT:
            return "fit";
        default:
            return "unknown";
    }
}

// Tries the ids from IDM_NORMAL up to IDM_FIT in turn, so it depends on the view commands lying in
// that range. A new mode needs a case in ModeName and an id between those two to be found here.
WORD ModeOfName(const std::string& name) {
    for (WORD mode = IDM_NORMAL; mode <= IDM_FIT; ++mode) {
        if (name == ModeName(mode))
            return mode;
    }
    return 0;
}

// The view is sized and the mode chosen before the first open, so neither is part of a sample.
// Needs reps of at least 1, because the first sample is read on its own after the run.
bool RunOpen(const std::string& file, WORD mode, int reps) {
    if (FileBytes(file) == 0) {
        std::fprintf(stderr, "open: no file %s\n", file.c_str());
        return false;
    }
    std::optional<BmpPixels> pixels = BmpPixels::Open(file);
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    auto rounds = std::make_shared<Rounds>();
    rounds->wanted = reps;
    std::string wrong;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, mode));
    driver.Add(TimedRounds(
        driver, rounds,
        [](DibWindow& w) { return automation::ChooseMenuCommand(w.hwnd, IDM_OPEN); },
        [&](DibWindow& w) {
            if (!w.hasImage) {
                driver.Fail("the file was not opened");
                return false;
            }
            // The pixels are compared after the first open alone; later rounds check just that an
            // image is present. Without readable pixels the comparison is skipped and the timings
            // still count.
            if (rounds->done == 1 && pixels)
                wrong = CheckShownPixels(w, *pixels);
            if (!wrong.empty())
                driver.Fail(wrong);
            return wrong.empty();
        }));
    if (!driver.Run()) {
        std::fprintf(stderr, "open %s: %s\n", ModeName(mode), driver.Error().c_str());
        return false;
    }
    // The first open of the process is the one a user waits for; the
    // others re-open with the window system and the caches warm.
    const std::vector<double> again(rounds->toIdle.begin() + 1, rounds->toIdle.end());
    // With reps = 5, `again` holds samples 2 to 5, while the summary on the same line covers all
    // five. With reps = 1 it is empty and the reopen median is left out.
    std::string fields = "first_ms=" + std::to_string(rounds->toIdle.front());
    if (!again.empty())
        fields += " reopen_median_ms=" + std::to_string(Summarise(again).medianMs);
    Line("open", ModeFields(mode) + " " + SummaryFields(Summarise(rounds->toIdle)) + " " + fields);
    Line("open_shown", ModeFields(mode) + " " + SummaryFields(Summarise(rounds->toShown)));
    if (!pixels)
        Line("note", "pixels_checked=no (not a 24-bit BMP)");
    return true;
}

// Order matters here: open, switch the dialog answer, Save As, then the timed Saves. The Save As
// itself is not timed.
bool RunSave(const std::string& file, const std::string& dest, int reps) {
    if (FileBytes(file) == 0) {
        std::fprintf(stderr, "save: no file %s\n", file.c_str());
        return false;
    }
    std::remove(dest.c_str());  // Save As would ask before replacing it
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    auto rounds = std::make_shared<Rounds>();
    rounds->wanted = reps;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    // One answer serves every dialog, so it can change from the source to the copy only once the
    // open is over. Set before the run, it would make File Open ask for dest.
    driver.Add([&driver, dest](DibWindow& w) {
        if (!w.hasImage)
            driver.Fail("the file was not opened");
        // Save As names the copy, so that Save writes there from now on.
        driver.AnswerFileDialogs(dest);
        return After::kNow;
    });
    driver.Add(ChooseCommand(driver, IDM_SAVEAS));
    driver.Add(TimedRounds(
        driver, rounds,
        [](DibWindow& w) { return automation::ChooseMenuCommand(w.hwnd, IDM_SAVE); },
        [&driver](DibWindow& w) {
            // Looked at after each Save, so that a failed one ends the run instead of adding a
            // meaningless time.
            if (!w.saved)
                driver.Fail("the image was not saved");
            return w.saved != 0;
        }));
    if (!driver.Run()) {
        std::fprintf(stderr, "save: %s\n", driver.Error().c_str());
        return false;
    }
    // Compares sizes, not contents: a copy cut short is caught, one with different bytes of the
    // same length is not.
    if (FileBytes(dest) != FileBytes(file)) {
        std::fprintf(stderr, "save: %s does not hold the whole image\n", dest.c_str());
        return false;
    }
    Line("save", SummaryFields(Summarise(rounds->toIdle)));
    return true;
}

// Takes the memory baseline with an empty window, opens the file in normal mode, then runs the
// same group of steps for each mode: warm-up, pixel check, erased repaints, unerased repaints,
// separate parts, peak memory. Output waits until the whole run has succeeded.
bool RunRepaint(const std::string& file, int iterations, WORD onlyMode) {
    if (FileBytes(file) == 0) {
        std::fprintf(stderr, "repaint: no file %s\n", file.c_str());
        return false;
    }
    std::optional<BmpPixels> pixels = BmpPixels::Open(file);
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    std::uint64_t baselineKb = 0;
    std::uint64_t openedKb = 0;
    std::uint64_t peakKb = 0;
    std::uint64_t residentKb = 0;
    bool peakReset = false;

    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add([&](DibWindow&) {
        // The window system and the empty window, before any image.
        peakReset = ResetPeakResident();
        baselineKb = PeakResidentKb();
        return After::kNow;
    });
    driver.Add(ChooseCommand(driver, IDM_NORMAL));
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    driver.Add([&](DibWindow& w) {
        if (!w.hasImage)
            driver.Fail("the file was not opened");
        openedKb = PeakResidentKb();
        return After::kNow;
    });

    std::vector<WORD> modes = {IDM_NORMAL, IDM_ZOOM200, IDM_ZOOM400, IDM_SHRINK50, IDM_FIT};
    if (onlyMode != 0)
        modes = {onlyMode};
    std::vector<std::shared_ptr<Rounds>> perMode;
    std::vector<std::shared_ptr<Rounds>> perModeUnerased;
    std::vector<std::shared_ptr<PaintParts>> perModeParts;
    // Sized before the steps are queued, because each step writes to its own index while the run
    // is going on.
    std::vector<std::uint64_t> peakAfterKb(modes.size(), 0);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const WORD mode = modes[i];
        driver.Add(ChooseCommand(driver, mode));
        // Sized again after each mode change, since another mode may show or hide scroll bars and
        // so alter the client area being timed.
        driver.Add(SizeViewClient(driver, kClientW, kClientH));
        // These paints go through the same timing step, but their samples are never printed; they
        // keep the first, colder paints out of the results.
        auto warm = std::make_shared<Rounds>();
        warm->wanted = kWarmUpPaints;
        auto invalidate = [](DibWindow& w) {
            InvalidateRect(w.view->hwnd, nullptr, TRUE);
            return true;
        };
        driver.Add(TimedRounds(driver, warm, invalidate));
        driver.Add([&driver, &pixels](DibWindow& w) {
            if (pixels) {
                const std::string wrong = CheckShownPixels(w, *pixels);
                if (!wrong.empty())
                    driver.Fail(wrong);
            }
            return After::kNow;
        });
        auto rounds = std::make_shared<Rounds>();
        rounds->wanted = iterations;
        perMode.push_back(rounds);
        driver.Add(TimedRounds(driver, rounds, invalidate));
        // The same repaint with erasing turned off, so that comparing it with the erased rounds
        // shows what the background fill adds.
        auto unerased = std::make_shared<Rounds>();
        unerased->wanted = iterations;
        perModeUnerased.push_back(unerased);
        driver.Add(TimedRounds(driver, unerased, [](DibWindow& w) {
            InvalidateRect(w.view->hwnd, nullptr, FALSE);
            return true;
        }));
        auto parts = std::make_shared<PaintParts>();
        perModeParts.push_back(parts);
        // Returns kIdle so that the repaint requested here is finished before the peak is read.
        driver.Add([parts, iterations](DibWindow& w) {
            TimePaintParts(w, iterations, parts.get());
            // What was drawn straight onto the context is painted over again.
            InvalidateRect(w.view->hwnd, nullptr, TRUE);
            return After::kIdle;
        });
        driver.Add([&peakAfterKb, i](DibWindow&) {
            // The peak is not reset between modes, so this figure covers all that ran up to and
            // including mode i and cannot be read as the cost of that mode alone.
            peakAfterKb[i] = PeakResidentKb();
            return After::kNow;
        });
    }
    driver.Add([&](DibWindow&) {
        peakKb = PeakResidentKb();
        residentKb = ResidentKb();
        return After::kNow;
    });
    // Showing the backing store without the program, once the memory is
    // read (the copy's own image would count): Qt's paint of the client
    // area, and the copy it makes into the window system's buffer.
    double qtRepaintMs = 0, copyMs = 0;
    driver.Add([&](DibWindow& w) {
        qtRepaintMs = qtbackend::testing::MedianClientRepaintMs(w.view->hwnd, iterations);
        copyMs = qtbackend::testing::MedianClientCopyMs(w.view->hwnd, iterations);
        return After::kNow;
    });

    if (!driver.Run()) {
        std::fprintf(stderr, "repaint: %s\n", driver.Error().c_str());
        return false;
    }
    char client[32];
    std::snprintf(client, sizeof client, "client=%dx%d", kClientW, kClientH);
    for (std::size_t i = 0; i < perMode.size(); ++i) {
        Line("repaint", ModeFields(modes[i]) + " " + client + " " +
                            SummaryFields(Summarise(perMode[i]->toIdle)) +
                            " hwm_kb=" + std::to_string(peakAfterKb[i]));
        Line("repaint_shown", ModeFields(modes[i]) + " " + client + " " +
                                  SummaryFields(Summarise(perMode[i]->toShown)));
        Line("repaint_unerased", ModeFields(modes[i]) + " " + client + " " +
                                     SummaryFields(Summarise(perModeUnerased[i]->toIdle)));
        Line("part_fill", ModeFields(modes[i]) + " " + client + " " +
                              SummaryFields(Summarise(perModeParts[i]->fill)));
        Line("part_stretch", ModeFields(modes[i]) + " " + client + " " +
                                 SummaryFields(Summarise(perModeParts[i]->stretch)));
    }
    char shown[160];
    // Labelled with the last mode, because the view was still in it when these two medians were
    // taken.
    std::snprintf(shown, sizeof shown, "%s qt_repaint_median_ms=%.3f copy_median_ms=%.3f",
                  ModeFields(modes.back()).c_str(), qtRepaintMs, copyMs);
    Line("present", shown);
    const std::uint64_t imageBytes = FileBytes(file);
    char fields[256];
    // The budget is the file's size in kB plus 64 MB: a file of 10485760 bytes gives 10240 + 65536
    // = 75776. It is printed for comparison; nothing here fails when the peak exceeds it.
    std::snprintf(
        fields, sizeof fields,
        "file_bytes=%llu baseline_hwm_kb=%llu opened_hwm_kb=%llu hwm_kb=%llu "
        "rss_kb=%llu budget_kb=%llu peak_reset=%s",
        static_cast<unsigned long long>(imageBytes), static_cast<unsigned long long>(baselineKb),
        static_cast<unsigned long long>(openedKb), static_cast<unsigned long long>(peakKb),
        static_cast<unsigned long long>(residentKb),
        static_cast<unsigned long long>(imageBytes / 1024 + 64 * 1024), peakReset ? "yes" : "no");
    Line("memory", fields);
    if (!pixels)
        Line("note", "pixels_checked=no (not a 24-bit BMP)");
    return true;
}

// Each sample spans opening, allocating, reading, closing and freeing. A failure in any round ends
// the function without printing a result.
bool RunRead(const std::string& file, int reps) {
    std::vector<double> samples;
    for (int r = 0; r < reps; ++r) {
        const Clock::time_point start = Clock::now();
        const HFILE f = _lopen(file.c_str(), OF_READ);
        if (f == HFILE_ERROR) {
            std::fprintf(stderr, "read: cannot open %s\n", file.c_str());
            return false;
        }
        BYTE header[14];
        const bool headerOk = _lread(f, header, sizeof header) == sizeof header;
        // Bytes 2 to 5 of a BMP file header hold the file size, low byte first: 2E 4E 00 00 is
        // 20014. Less the 14 bytes just read, 20000 remain, which the loop takes as 8192, 8192 and
        // 3616.
        const DWORD bfSize = static_cast<DWORD>(header[2]) | (static_cast<DWORD>(header[3]) << 8) |
                             (static_cast<DWORD>(header[4]) << 16) |
                             (static_cast<DWORD>(header[5]) << 24);
        const DWORD length = static_cast<DWORD>(bfSize - 14u);
        HGLOBAL block = headerOk ? GlobalAlloc(GMEM_MOVEABLE, length) : nullptr;
        auto* bytes = block != nullptr ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
        DWORD offset = 0;
        // With no block to read into, the loop is skipped and this 1 remains, so the test after
        // the clean-up reports failure just as it does for a short read.
        DWORD remaining = bytes != nullptr ? length : 1;
        while (bytes != nullptr && remaining != 0) {
            const UINT chunk = remaining >= 8192u ? 8192u : static_cast<UINT>(remaining);
            if (_lread(f, bytes + offset, chunk) != chunk)
                break;
            offset += chunk;
            remaining -= chunk;
        }
        // The file is closed and the block freed before the result is judged, so a failed read
        // leaks neither.
        _lclose(f);
        if (block != nullptr) {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        samples.push_back(MillisecondsBetween(start, Clock::now()));
        if (remaining != 0) {
            std::fprintf(stderr, "read: %s is shorter than its header says\n", file.c_str());
            return false;
        }
    }
    Line("read", SummaryFields(Summarise(samples)));
    return true;
}

}  // namespace appbench
