/*
 * Measures a size change of the open image inside the running program, then the platform calls
 * behind it one at a time. The work is queued as steps on a ProgramDriver and runs during Run(),
 * called from the program's idle hook. A round is three steps: open the file, choose the command
 * and start the clock, then stop the clock and check the result. The steps share the locals of
 * RunChangeSize by reference, and the figures are printed after a run without errors.
 */
#include "bench/app_change_size.h"

#include "app/command_ids.h"
#include "app/dib_window.h"
#include "bench/app_bmp_file.h"
#include "bench/app_measure.h"
#include "bench/app_program_driver.h"
#include "image/dib.h"
#include "platform/automation.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace appbench {

namespace {

constexpr SHORT kClientW = 1920;
constexpr SHORT kClientH = 1080;

struct Round {
    Clock::time_point start;
    std::uint64_t startKb = 0;
};

// The platform calls of one size change, timed apart on the open image.
struct Parts {
    std::vector<double> createBitmap, stretch, alloc, getBits;
};

// Works on the window's open image without replacing it: the new block and the bitmap are freed
// before returning. A block that cannot be locked adds no samples.
void TimeParts(DibWindow& w, SHORT width, SHORT height, Parts* parts) {
    const DWORD oldSize = GlobalSize(w.hDib);
    const auto* block = static_cast<const BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr)
        return;
    // The header is copied out, but the block stays locked until StretchDIBits has read the pixels
    // through `block`.
    const BITMAPINFOHEADER old = CopyDibHeader(block, oldSize);
    HDC dc = CreateCompatibleDC(nullptr);
    Clock::time_point t0 = Clock::now();
    HBITMAP bitmap = CreateBitmap(width, height, 1, 24, nullptr);
    parts->createBitmap.push_back(MillisecondsBetween(t0, Clock::now()));
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    t0 = Clock::now();
    StretchDIBits(dc, 0, 0, width, height, 0, 0, static_cast<SHORT>(old.biWidth),
                  static_cast<SHORT>(old.biHeight), block + DibBits(old),
                  reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, SRCCOPY);
    parts->stretch.push_back(MillisecondsBetween(t0, Clock::now()));
    GlobalUnlock(w.hDib);
    const DWORD rowBytes = DibRowBytes(width, 24);
    const DWORD size = 40 + rowBytes * static_cast<DWORD>(height);
    // The new image's block, taken as the command takes it: the old one
    // stays for the undo history.
    t0 = Clock::now();
    HGLOBAL grown = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    parts->alloc.push_back(MillisecondsBetween(t0, Clock::now()));
    // GetDIBits requires that the bitmap is not selected into a device context, and DeleteObject
    // needs the same, so the old one goes back first.
    SelectObject(dc, previous);
    if (auto* p = grown != nullptr ? static_cast<BYTE*>(GlobalLock(grown)) : nullptr) {
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::memcpy(p, &header, sizeof header);
        t0 = Clock::now();
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), p + 40,
                  reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
        parts->getBits.push_back(MillisecondsBetween(t0, Clock::now()));
        GlobalUnlock(grown);
    }
    GlobalFree(grown);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace

bool RunChangeSize(const std::string& file, SHORT width, SHORT height, int reps) {
    std::optional<BmpPixels> pixels = BmpPixels::Open(file);
    if (!pixels) {
        std::fprintf(stderr, "size: %s is no 24-bit BMP\n", file.c_str());
        return false;
    }
    ProgramDriver driver;
    driver.AnswerFileDialogs(file);
    std::vector<double> toIdle;
    std::vector<std::uint64_t> peakKb, startKb;
    auto round = std::make_shared<Round>();
    Parts parts;
    std::string wrong;

    driver.Add(SizeViewClient(driver, kClientW, kClientH));
    driver.Add(ChooseCommand(driver, IDM_NORMAL));
    // With `reps` = 5 this queues 6 rounds of three steps; round 0 leaves no samples.
    for (int r = 0; r <= reps; ++r) {
        driver.Add(ChooseCommand(driver, IDM_OPEN));
        driver.Add([&](DibWindow& w) {
            automation::OnDialog([width, height](HWND d, const std::string&) {
                SetDlgItemInt(d, 100, static_cast<UINT>(width), FALSE);
                SetDlgItemInt(d, 101, static_cast<UINT>(height), FALSE);
                automation::ClickButton(d, IDOK);
            });
            // Restarted after the open, so that the peak read in the next step belongs to the size
            // change.
            ResetPeakResident();
            round->startKb = ResidentKb();
            round->start = Clock::now();
            if (!automation::ChooseMenuCommand(w.hwnd, IDM_SIZE))
                driver.Fail("Change size is not available");
            return After::kIdle;
        });
        // `r` is captured by value because the loop is over before the step runs.
        driver.Add([&, r](DibWindow& w) {
            // The idle hook runs in the dialog's loop too: wait for the command.
            if (!IsWindowEnabled(w.hwnd))
                return After::kRepeat;
            // Time and peak are taken before the checks below, so that the checks add to neither.
            const double ms = MillisecondsBetween(round->start, Clock::now());
            const std::uint64_t peak = PeakResidentKb();
            const BITMAPINFOHEADER h = CopyDibHeader(GlobalLock(w.hDib), GlobalSize(w.hDib));
            GlobalUnlock(w.hDib);
            if (h.biWidth != width || h.biHeight != height || h.biBitCount != 24)
                driver.Fail("the image was not resized");
            if (r == 0) {
                // Spot checks of the result against the file, once.
                const BYTE* p = static_cast<const BYTE*>(GlobalLock(w.hDib));
                const DWORD row = DibRowBytes(width, 24);
                // A coarse grid: at 1920 x 1080 it visits rows 0, 397 and 794 and ten columns, 0
                // to 1899, so 30 pixels.
                for (std::int32_t y = 0; y < height && wrong.empty(); y += 397) {
                    for (std::int32_t x = 0; x < width; x += 211) {
                        // Rows are stored bottom-up: y = 0 is the top line and lies in the last
                        // row, so with height 100 it starts at 40 + row * 99.
                        const BYTE* q = p + 40 + row * static_cast<DWORD>(height - 1 - y) +
                                        3u * static_cast<DWORD>(x);
                        // The bytes are blue, green, red: 10, 20, 30 hex become 0x302010.
                        const std::uint32_t got = static_cast<std::uint32_t>(q[2]) << 16 |
                                                  static_cast<std::uint32_t>(q[1]) << 8 | q[0];
                        // The expected source pixel is found by integer division: from width 640
                        // to 1920, x = 211 reads column 211 * 640 / 1920 = 70.
                        const auto want =
                            pixels->At(x * pixels->Width() / width, y * pixels->Height() / height);
                        if (!want || *want != got) {
                            wrong = "pixel " + std::to_string(x) + ", " + std::to_string(y);
                            break;
                        }
                    }
                }
                GlobalUnlock(w.hDib);
                if (!wrong.empty())
                    driver.Fail("wrong " + wrong);
                return After::kNow;
            }
            toIdle.push_back(ms);
            peakKb.push_back(peak);
            startKb.push_back(round->startKb);
            return After::kNow;
        });
    }
    // Opened afresh, since the last round left the resized image in the window.
    driver.Add(ChooseCommand(driver, IDM_OPEN));
    driver.Add([&](DibWindow& w) {
        for (int r = 0; r < reps; ++r)
            TimeParts(w, width, height, &parts);
        return After::kNow;
    });
    if (!driver.Run()) {
        std::fprintf(stderr, "size: %s\n", driver.Error().c_str());
        return false;
    }
    char head[96];
    std::snprintf(head, sizeof head, "from=%dx%d to=%dx%d", pixels->Width(), pixels->Height(),
                  width, height);
    std::printf("size %s %s\n", head, SummaryFields(Summarise(toIdle)).c_str());
    std::printf("size_part what=CreateBitmap %s\n",
                SummaryFields(Summarise(parts.createBitmap)).c_str());
    std::printf("size_part what=StretchDIBits %s\n",
                SummaryFields(Summarise(parts.stretch)).c_str());
    std::printf("size_part what=GlobalAlloc %s\n", SummaryFields(Summarise(parts.alloc)).c_str());
    std::printf("size_part what=GetDIBits %s\n", SummaryFields(Summarise(parts.getBits)).c_str());
    std::uint64_t peak = 0, start = 0;
    // Picks the round with the highest peak and the starting size of that same round, so the two
    // printed figures belong together.
    for (std::size_t i = 0; i < peakKb.size(); ++i) {
        if (peakKb[i] > peak) {
            peak = peakKb[i];
            start = startKb[i];
        }
    }
    // Three bytes a pixel, rows rounded up to a multiple of 4: width 101 gives 303, stored as 304.
    // The 64-bit type keeps the product from wrapping.
    const std::uint64_t oldKb = (static_cast<std::uint64_t>(pixels->Width()) * 3u + 3u) / 4u * 4u *
                                static_cast<std::uint64_t>(pixels->Height()) / 1024u;
    const std::uint64_t newKb = static_cast<std::uint64_t>(DibRowBytes(width, 24)) *
                                static_cast<std::uint64_t>(height) / 1024u;
    // The budget is the old image, two new ones and 64 MiB, in kB; it is printed for comparison
    // and not enforced here.
    std::printf(
        "size_memory old_kb=%llu new_kb=%llu start_rss_kb=%llu hwm_kb=%llu budget_kb=%llu\n",
        static_cast<unsigned long long>(oldKb), static_cast<unsigned long long>(newKb),
        static_cast<unsigned long long>(start), static_cast<unsigned long long>(peak),
        static_cast<unsigned long long>(oldKb + 2 * newKb + 64 * 1024));
    std::fflush(stdout);
    return true;
}

}  // namespace appbench
