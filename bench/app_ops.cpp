/*
 * Times the colour commands by driving the real program: steps queued on a ProgramDriver choose
 * menu commands, while automation handlers fill in the dialog and watch its percentage text. The
 * repeating steps are small state machines, called again at a later idle to stop the clock, check
 * the image and start the next round. The driver does not call them while the main window is
 * disabled, as it is during a dialog. Failures go through driver.Fail, which makes Run() return
 * false and leaves the results unprinted. WriteGreyRamp8 stands apart and makes an input image.
 */
#include "bench/app_ops.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_measure.h"
#include "bench/app_program_driver.h"
#include "image/dib.h"
#include "ops/invert_colors.h"
#include "platform/automation.h"
#include "view/dib_view.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace appbench {

namespace {

constexpr SHORT kClientW = 1920;
constexpr SHORT kClientH = 1080;
constexpr SHORT kThresholdEdit = 131;
constexpr SHORT kDitheringBox = 130;
constexpr SHORT kPercentText = 140;

void Line(const std::string& what, const std::string& fields) {
    std::printf("%s %s\n", what.c_str(), fields.c_str());
    std::fflush(stdout);
}

// Low byte first whatever the host's byte order: 1078 (0x436) is stored as 36 04 00 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
}

// A block that cannot be locked is passed on with size 0, and the unlock is skipped to keep lock
// and unlock paired.
BITMAPINFOHEADER HeaderOf(const DibWindow& w) {
    const void* block = GlobalLock(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, block ? GlobalSize(w.hDib) : 0);
    if (block != nullptr)
        GlobalUnlock(w.hDib);
    return header;
}

// Answers "MonoDlg" with threshold 128 and Ok, Dithering checked when asked;
// `*okAt` is the moment of the Ok.
void AnswerMono(bool dither, Clock::time_point* okAt) {
    automation::OnDialog([dither, okAt](HWND d, const std::string& name) {
        if (name != "MonoDlg")
            return;
        SetDlgItemText(d, kThresholdEdit, "128");
        if (dither)
            automation::ClickButton(d, kDitheringBox);
        *okAt = Clock::now();
        automation::ClickButton(d, IDOK);
    });
}

// Rounds of: open the file, then one command answered by the dialog
// handler, timed from `*start` to the next idle (the view repainted).
// `check` looks at the result of each round.
struct ConvertRounds {
    int wanted = 0;
    int done = -1;  // the first round warms up and is not counted
    // 0: open the file next; 1: opened, convert next; 2: converted, check the result.
    int phase = 0;
    Clock::time_point start;
    std::vector<double> samples;
};

// One round takes two kRepeat returns: open, then convert. `done` starts at -1, so `wanted` = 3
// makes four conversions and three samples. `check` must call driver.Fail itself when it returns
// false, because that return merely ends this step.
Step OpenAndConvert(ProgramDriver& driver, std::shared_ptr<ConvertRounds> rounds,
                    std::function<bool(DibWindow&)> check) {
    return [&driver, rounds, check](DibWindow& w) {
        if (rounds->phase == 2) {
            const double ms = MillisecondsBetween(rounds->start, Clock::now());
            if (!check(w))
                return After::kNow;
            if (rounds->done >= 0)
                rounds->samples.push_back(ms);
            ++rounds->done;
            rounds->phase = 0;
        }
        if (rounds->phase == 0) {
            if (rounds->done >= rounds->wanted)
                return After::kNow;
            rounds->phase = 1;
            if (!automation::ChooseMenuCommand(w.hwnd, IDM_OPEN)) {
                driver.Fail("Open is not available");
                return After::kNow;
            }
            return After::kRepeat;
        }
        if (!w.hasImage) {
            driver.Fail("the file was not opened");
            return After::kNow;
        }
        // The dialog handler sets `start` at the Ok, so neither the menu nor the filling of the
        // dialog is timed.
        rounds->phase = 2;
        if (!automation::ChooseMenuCommand(w.hwnd, IDM_MONO)) {
            driver.Fail("Monochromatic is not available");
            return After::kNow;
        }
        return After::kRepeat;
    };
}

bool IsMono(const DibWindow& w) {
    const BITMAPINFOHEADER h = HeaderOf(w);
    return w.hasImage && h.biBitCount == 1 && h.biSize == 40;
}

// The percentage updates of a running dither, timed.
struct RowTimes {
    std::vector<Clock::time_point> at;
    void Clear() { at.clear(); }
    // Intervals between consecutive updates: one row and one pump each.
    std::vector<double> Intervals() const {
        // n updates give n - 1 intervals, and none for zero or one.
        std::vector<double> out;
        for (std::size_t i = 1; i < at.size(); ++i)
            out.push_back(MillisecondsBetween(at[i - 1], at[i]));
        return out;
    }
};

// Sees text changes of other windows too and picks out the percentage by its control id. `row`
// counts from 0: the first update after Clear is row 0. An empty `onRow` is allowed.
void FollowRows(RowTimes* rows, std::function<void(HWND dialog, std::size_t row)> onRow) {
    automation::OnWindowText([rows, onRow](HWND window, const std::string&) {
        if (GetDlgCtrlID(window) != kPercentText)
            return;
        // A memory failure is swallowed here, so no exception passes through the code that sets
        // the text; that update is not counted.
        try {
            rows->at.push_back(Clock::now());
        } catch (const std::bad_alloc&) {
            return;
        }
        if (onRow)
            onRow(GetParent(window), rows->at.size() - 1);
    });
}

bool CheckFile(const std::string& file, const char* what) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "%s: no file %s\n", what, file.c_str());
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace

bool WriteGreyRamp8(const std::string& path, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0)
        return false;
    // Rows are padded to a multiple of 4 bytes: width 5 takes 8, so 5 x 2 pixels make 1078 + 16 =
    // 1094 bytes.
    const std::uint64_t row = (static_cast<std::uint64_t>(width) + 3u) / 4u * 4u;
    const std::uint64_t total = 14u + 40u + 1024u + row * static_cast<std::uint64_t>(height);
    if (total > 0xFFFFFFFFu)
        return false;
    std::uint8_t header[14 + 40 + 1024] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(total));
    Put32(header + 10, 14 + 40 + 1024);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(width));
    Put32(header + 22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = 8;
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entries are blue, green, red and a reserved byte, which stays 0; the table begins after
        // 14 + 40 bytes of headers.
        std::uint8_t* e = header + 54 + 4 * i;
        e[0] = e[1] = e[2] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> line;
    try {
        line.assign(static_cast<std::size_t>(row), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Spreads 0 to 255 over the width: width 5 gives 0, 63, 127, 191, 255. Width 1 divides by 1
    // instead of 0.
    for (std::int32_t x = 0; x < width; ++x)
        line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
            static_cast<std::int64_t>(x) * 255 / (width > 1 ? width - 1 : 1));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    for (std::int32_t r = 0; ok && r < height; ++r)
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // fclose comes first in the expression so that the file is closed after a failed write too; it
    // also reports buffered data that could not be written.
    return std::fclose(f) == 0 && ok;
}

bool RunInvert(const std::string& file, int reps) {
    if (!CheckFile(file, "invert"))
        return false;
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    std::vector<double> routine;
    std::vector<double> toIdle;
    int round = -1;  // the first round warms up
    bool inFlight = false;
    Clock::time_point start;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    // The direct calls run back to back in one step, with no painting between them; the first is
    // left out of the samples.
    driver.Add([&](DibWindow& w) {
        if (!w.hasImage || DibNumColors(HeaderOf(w)) == 0) {
            driver.Fail("no image with a colour table");
            return After::kNow;
        }
        for (int i = 0; i <= reps; ++i) {
            const Clock::time_point t0 = Clock::now();
            InvertColors(&w);
            if (i > 0)
                routine.push_back(MillisecondsBetween(t0, Clock::now()));
        }
        // What those calls invalidated is painted before the timed rounds.
        return After::kIdle;
    });
    // `round` goes from -1 to `reps`, so 3 repetitions choose the command four times and the first
    // result is dropped.
    driver.Add([&](DibWindow& w) {
        if (inFlight) {
            if (round >= 0)
                toIdle.push_back(MillisecondsBetween(start, Clock::now()));
            ++round;
            inFlight = false;
        }
        if (round >= reps)
            return After::kNow;
        inFlight = true;
        start = Clock::now();
        if (!automation::ChooseMenuCommand(w.hwnd, IDM_INVERT)) {
            driver.Fail("Invert colors is not available");
            return After::kNow;
        }
        return After::kRepeat;
    });
    if (!driver.Run()) {
        std::fprintf(stderr, "invert: %s\n", driver.Error().c_str());
        return false;
    }
    Line("invert_routine", SummaryFields(Summarise(routine)));
    Line("invert", SummaryFields(Summarise(toIdle)));
    return true;
}

bool RunThreshold(const std::string& file, int reps) {
    if (!CheckFile(file, "threshold"))
        return false;
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    auto rounds = std::make_shared<ConvertRounds>();
    rounds->wanted = reps;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    // Registered from a step, because Run() calls automation::Reset() before the program starts.
    driver.Add([&](DibWindow&) {
        AnswerMono(false, &rounds->start);
        return After::kNow;
    });
    driver.Add(OpenAndConvert(driver, rounds, [&](DibWindow& w) {
        if (!IsMono(w))
            driver.Fail("the image was not converted");
        return IsMono(w);
    }));
    if (!driver.Run()) {
        std::fprintf(stderr, "threshold: %s\n", driver.Error().c_str());
        return false;
    }
    Line("threshold", SummaryFields(Summarise(rounds->samples)));
    return true;
}

bool RunDither(const std::string& file, int reps) {
    if (!CheckFile(file, "dither"))
        return false;
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    auto rounds = std::make_shared<ConvertRounds>();
    rounds->wanted = reps;
    RowTimes rows;
    std::vector<double> intervals;
    double pixels = 0;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add([&](DibWindow&) {
        AnswerMono(true, &rounds->start);
        FollowRows(&rows, nullptr);
        return After::kNow;
    });
    driver.Add(OpenAndConvert(driver, rounds, [&](DibWindow& w) {
        if (!IsMono(w)) {
            driver.Fail("the image was not converted");
            return false;
        }
        const BITMAPINFOHEADER h = HeaderOf(w);
        pixels = static_cast<double>(h.biWidth) * static_cast<double>(h.biHeight);
        // Intervals are taken round by round and the times cleared after each, so the pause
        // between two rounds is never mistaken for a row. The warm-up's rows are cleared
        // uncounted.
        if (rounds->done >= 0) {
            const std::vector<double> more = rows.Intervals();
            intervals.insert(intervals.end(), more.begin(), more.end());
        }
        rows.Clear();
        return true;
    }));
    if (!driver.Run()) {
        std::fprintf(stderr, "dither: %s\n", driver.Error().c_str());
        return false;
    }
    const Summary s = Summarise(rounds->samples);
    char rate[160];
    // Pixels / (ms * 1000) is millions per second: 8,000,000 pixels in 400 ms give 20. The best
    // rate comes from the shortest run.
    std::snprintf(rate, sizeof rate, " pixels=%.0f best_mpx_s=%.2f median_mpx_s=%.2f", pixels,
                  pixels / (s.minMs * 1000.0), pixels / (s.medianMs * 1000.0));
    Line("dither", SummaryFields(s) + rate);
    Line("dither_row", SummaryFields(Summarise(intervals)));
    return true;
}

bool RunDitherCancel(const std::string& file, int reps) {
    if (!CheckFile(file, "dither_cancel"))
        return false;
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    std::vector<double> latency;
    std::vector<double> rowMs;
    RowTimes rows;
    std::size_t cancelRow = 0;
    Clock::time_point cancelledAt;
    int round = 0;
    int phase = 0;
    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    driver.Add([&](DibWindow& w) {
        Clock::time_point unused;
        AnswerMono(true, &unused);
        // Needs the image already open. A height of 1001 gives row 500, reached at update 501; the
        // maximum with 0 keeps a negative height from wrapping to a huge index.
        cancelRow = static_cast<std::size_t>(std::max<LONG>(HeaderOf(w).biHeight / 2, 0));
        FollowRows(&rows, [&](HWND, std::size_t row) {
            if (row != cancelRow)
                return;
            cancelledAt = Clock::now();
            automation::SendKey(VK_ESCAPE);
        });
        return After::kNow;
    });
    // The file is opened once: a cancelled dither is expected to leave the image unconverted, so
    // the next round can start from it. There is no warm-up round here.
    driver.Add([&](DibWindow& w) {
        if (phase == 1) {
            latency.push_back(MillisecondsBetween(cancelledAt, Clock::now()));
            const std::vector<double> more = rows.Intervals();
            rowMs.insert(rowMs.end(), more.begin(), more.end());
            // More updates than `cancelRow` + 1 mean that the dither went on after the Escape;
            // fewer mean that it did not reach the middle row.
            if (IsMono(w) || rows.at.size() != cancelRow + 1) {
                driver.Fail("the dither was not cancelled in its middle row");
                return After::kNow;
            }
            rows.Clear();
            ++round;
            phase = 0;
        }
        if (round >= reps)
            return After::kNow;
        phase = 1;
        if (!automation::ChooseMenuCommand(w.hwnd, IDM_MONO)) {
            driver.Fail("Monochromatic is not available");
            return After::kNow;
        }
        return After::kRepeat;
    });
    // The full repaint that follows every run, timed on its own.
    std::vector<double> repaint;
    bool painting = false;
    Clock::time_point paintStart;
    // The first call just starts a paint, so `reps` samples need `reps` + 1 calls.
    driver.Add([&](DibWindow& w) {
        if (painting)
            repaint.push_back(MillisecondsBetween(paintStart, Clock::now()));
        if (static_cast<int>(repaint.size()) >= reps)
            return After::kNow;
        painting = true;
        paintStart = Clock::now();
        w.view->Invalidate(nullptr);
        return After::kRepeat;
    });
    if (!driver.Run()) {
        std::fprintf(stderr, "dither_cancel: %s\n", driver.Error().c_str());
        return false;
    }
    // The latency includes a repaint, so the repaint line shows how much of it is painting.
    Line("dither_cancel", SummaryFields(Summarise(latency)));
    Line("dither_cancel_row", SummaryFields(Summarise(rowMs)));
    Line("dither_cancel_repaint", SummaryFields(Summarise(repaint)));
    return true;
}

}  // namespace appbench
