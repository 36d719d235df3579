// Whole-program benchmarks: open to first paint, full repaints at each view
// mode and peak memory, with the real program driven offscreen.
//   pixmend_app_bench make FILE [WIDTH HEIGHT]   write a 24-bit test BMP
//   pixmend_app_bench read FILE [REPS]           read it as File Open does
//   pixmend_app_bench open FILE MODE [REPS]
//   pixmend_app_bench repaint FILE [ITERATIONS [MODE]]
//   pixmend_app_bench save FILE DEST [REPS]      Save As DEST, then Save REPS times
// MODE is normal, zoom200, zoom400, shrink50 or fit.
//   pixmend_app_bench all FILE                   read, both opens, repaint
//   pixmend_app_bench size FILE WIDTH HEIGHT [REPS]  Change Size of FILE
//   pixmend_app_bench clipboard FILE [REPS]      Copy DIB, Paste (and xclip under X11)
//   pixmend_app_bench make8 FILE [WIDTH HEIGHT]  write an 8-bit grey ramp BMP
//   pixmend_app_bench invert FILE [REPS]         Invert colors (8-bit FILE)
//   pixmend_app_bench threshold FILE [REPS]      Monochromatic, threshold
//   pixmend_app_bench dither FILE [REPS]         Monochromatic, Dithering
//   pixmend_app_bench dither_cancel FILE [REPS]  a dither cancelled midway
//   pixmend_app_bench undo FILE [REPS]           Invert colors, then Undo and Redo
//   pixmend_app_bench undo_block FILE [REPS]     Monochromatic by threshold, then Undo and Redo
#include "app/command_ids.h"
#include "bench/app_bmp_file.h"
#include "bench/app_change_size.h"
#include "bench/app_clipboard.h"
#include "bench/app_measure.h"
#include "bench/app_ops.h"
#include "bench/app_scenarios.h"
#include "bench/app_undo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: pixmend_app_bench make FILE [WIDTH HEIGHT]\n"
                 "       pixmend_app_bench read FILE [REPS]\n"
                 "       pixmend_app_bench open FILE MODE [REPS]\n"
                 "       pixmend_app_bench repaint FILE [ITERATIONS [MODE]]\n"
                 "       pixmend_app_bench save FILE DEST [REPS]\n"
                 "       pixmend_app_bench all FILE\n"
                 "       pixmend_app_bench size FILE WIDTH HEIGHT [REPS]\n"
                 "       pixmend_app_bench clipboard FILE [REPS]\n"
                 "       pixmend_app_bench make8 FILE [WIDTH HEIGHT]\n"
                 "       pixmend_app_bench invert|threshold|dither|dither_cancel FILE [REPS]\n"
                 "       pixmend_app_bench undo|undo_block FILE [REPS]\n"
                 "MODE: normal, zoom200, zoom400, shrink50, fit\n");
    return 2;
}

// A positive count from the command line, or `fallback` when absent.
bool Count(int argc, char** argv, int index, int fallback, int* out) {
    if (index >= argc) {
        *out = fallback;
        return true;
    }
    char* end = nullptr;
    const long v = std::strtol(argv[index], &end, 10);
    if (end == argv[index] || *end != '\0' || v < 1 || v > 1000000)
        return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string what = argv[1];
    const std::string file = argv[2];
    int n = 0;
    if (what == "make") {
        int w = 0, h = 0;
        if (!Count(argc, argv, 3, 8000, &w) || !Count(argc, argv, 4, 6000, &h))
            return Usage();
        if (!appbench::WriteTestBmp(file, w, h)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        return 0;
    }
    if (what == "make8") {
        int w = 0, h = 0;
        if (!Count(argc, argv, 3, 4000, &w) || !Count(argc, argv, 4, 3000, &h))
            return Usage();
        return appbench::WriteGreyRamp8(file, w, h) ? 0 : 1;
    }
    if (what == "invert" || what == "threshold" || what == "dither" || what == "dither_cancel") {
        if (!Count(argc, argv, 3, 5, &n))
            return Usage();
        const bool ok = what == "invert"      ? appbench::RunInvert(file, n)
                        : what == "threshold" ? appbench::RunThreshold(file, n)
                        : what == "dither"    ? appbench::RunDither(file, n)
                                              : appbench::RunDitherCancel(file, n);
        return ok ? 0 : 1;
    }
    if (what == "undo" || what == "undo_block") {
        if (!Count(argc, argv, 3, 5, &n))
            return Usage();
        return appbench::RunUndo(file, what == "undo_block", n) ? 0 : 1;
    }
    if (what == "read") {
        if (!Count(argc, argv, 3, 10, &n))
            return Usage();
        return appbench::RunRead(file, n) ? 0 : 1;
    }
    if (what == "open") {
        const WORD mode = argc >= 4 ? appbench::ModeOfName(argv[3]) : 0;
        if (mode == 0 || !Count(argc, argv, 4, 5, &n))
            return Usage();
        return appbench::RunOpen(file, mode, n) ? 0 : 1;
    }
    if (what == "save") {
        if (argc < 4 || !Count(argc, argv, 4, 5, &n))
            return Usage();
        return appbench::RunSave(file, argv[3], n) ? 0 : 1;
    }
    if (what == "size") {
        int w = 0, h = 0;
        if (argc < 5 || !Count(argc, argv, 3, 0, &w) || !Count(argc, argv, 4, 0, &h) || w > 32767 ||
            h > 32767 || !Count(argc, argv, 5, 5, &n)) {
            return Usage();
        }
        return appbench::RunChangeSize(file, static_cast<SHORT>(w), static_cast<SHORT>(h), n) ? 0
                                                                                              : 1;
    }
    if (what == "clipboard") {
        if (!Count(argc, argv, 3, 7, &n) || argc > 4)
            return Usage();
        return appbench::RunClipboard(file, n) ? 0 : 1;
    }
    if (what == "repaint" || what == "all") {
        // The libraries alone, before the window system starts.
        std::printf("process start_rss_kb=%llu\n",
                    static_cast<unsigned long long>(appbench::ResidentKb()));
    }
    if (what == "repaint") {
        const WORD mode = argc >= 5 ? appbench::ModeOfName(argv[4]) : 0;
        if (!Count(argc, argv, 3, 100, &n) || (argc >= 5 && mode == 0) || argc > 5)
            return Usage();
        return appbench::RunRepaint(file, n, mode) ? 0 : 1;
    }
    if (what == "all") {
        if (argc != 3)
            return Usage();
        const bool ok = appbench::RunRead(file, 10) && appbench::RunOpen(file, IDM_FIT, 5) &&
                        appbench::RunOpen(file, IDM_NORMAL, 5) && appbench::RunRepaint(file, 100);
        return ok ? 0 : 1;
    }
    return Usage();
}
