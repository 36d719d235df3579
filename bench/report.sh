#!/usr/bin/env bash
# The closing table of the benchmarks: target | limit or peer | ours | ratio
# | met, every figure a median measured in this one run.
#   bench/report.sh [-b BENCHDIR] [-p PROCESSES] [-r RUNS] [-B REV] [FILE]
# BENCHDIR (build-bench/bench) holds the benchmark programs, built with the
# program's own build type. PROCESSES runs of the graphics benchmarks (5
# repetitions each) and RUNS rounds of the whole-program figures: Open,
# Save, repaints and memory (bench/open_compare.sh, which FILE goes to),
# Change Size (bench/size_compare.sh), the colour operations
# (bench/ops_compare.sh) and the dither timed from outside the program on
# Xvfb (bench/dither_outside.sh). With -B the revision REV is built with
# today's benchmark sources and measured in the same run, for "before"
# rows. PIXMEND_BENCH_CPU pins the graphics benchmarks to one cpu with
# taskset. PIXMEND_BENCH_RLE_FILE names an RLE BMP written by another
# program for one more strip row.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-bench/bench
processes=3
runs=7
before=
while getopts "b:p:r:B:" opt; do
    case $opt in
    b) dir=$OPTARG ;;
    p) processes=$OPTARG ;;
    r) runs=$OPTARG ;;
    B) before=$OPTARG ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

# shellcheck source=bench/timing.sh
source bench/timing.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
if [ -n "${PIXMEND_BENCH_CPU:-}" ] && command -v taskset >/dev/null; then
    pin=(taskset -c "$PIXMEND_BENCH_CPU")
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}

# REV with today's benchmark sources, in a tree of its own.
old=
old_build=
if [ -n "$before" ]; then
    echo "building $before with today's benchmarks" >&2
    mkdir -p "$work/before"
    git archive "$before" | tar -x -C "$work/before"
    rm -rf "$work/before/bench"
    cp -r bench "$work/before/bench"
    if [ ! -f "$work/before/platform/gdi/store_policy.cpp" ]; then
        # Today's benchmarks set the store policy, which REV does not have:
        # it gets the calls, and its stretch goes on ignoring them.
        cp platform/gdi/store_policy.cpp "$work/before/platform/gdi/"
        sed -n '/^\/\/ The size of the largest cache/,/^void SetStreamingThreshold/p' \
            platform/gdi/device.h >"$work/declarations"
        sed -i "/^}  \/\/ namespace gdi/e cat $work/declarations" "$work/before/platform/gdi/device.h"
    fi
    if [ ! -f "$work/before/platform/gdi/stretch_path.h" ]; then
        # Nor does it name the stretch's paths: its benchmarks say none.
        cat >"$work/before/platform/gdi/stretch_path.h" <<'EOF'
#pragma once
namespace gdi {
enum class StretchPath { None };
inline const char* StretchPathName(StretchPath) { return "-"; }
inline StretchPath LastStretchPath() { return StretchPath::None; }
}  // namespace gdi
EOF
    fi
    old_build=$work/before/build
    cmake -S "$work/before" -B "$old_build" -DPIXMEND_BENCH=ON -DPIXMEND_TESTS=OFF \
        -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/../CMakeCache.txt")" \
        >/dev/null
    cmake --build "$old_build" -j "$(nproc)" >/dev/null 2>&1 ||
        cmake --build "$old_build" --target pixmend_bench -j "$(nproc)" >/dev/null
    old=$old_build/bench/pixmend_bench
    if [ ! -x "$old_build/bench/pixmend_app_bench" ]; then
        # Today's benchmarks of the whole program do not build against REV:
        # its program is timed by its own.
        echo "building $before with its own benchmarks of the program" >&2
        mkdir -p "$work/before-own"
        git archive "$before" | tar -x -C "$work/before-own"
        cmake -S "$work/before-own" -B "$work/before-own/build" -DPIXMEND_BENCH=ON \
            -DPIXMEND_TESTS=OFF \
            -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/../CMakeCache.txt")" \
            >/dev/null
        cmake --build "$work/before-own/build" -j "$(nproc)" >/dev/null 2>&1 || true
        old_build=$work/before-own/build
    fi
fi

# Graphics benchmarks: each process prints the median of its repetitions,
# in microseconds, as "name value".
graphics() {
    "${pin[@]}" "$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_format=json 2>/dev/null |
        awk -F'"' '
            $2 == "name" { name = $4 }
            $2 == "real_time" { split($3, v, /[:,]/); t = v[2] + 0 }
            $2 == "time_unit" && name ~ /_median$/ {
                if ($4 == "ms") t *= 1000
                if ($4 == "ns") t /= 1000
                sub(/_median$/, "", name)
                print name, t
            }'
}
for ((i = 0; i < processes; i++)); do
    echo "graphics benchmarks, process $((i + 1)) of $processes" >&2
    graphics "$dir/pixmend_bench" >>"$work/ours"
    if [ -n "$old" ]; then
        graphics "$old" >>"$work/old"
    fi
done

# The whole program and its peers; each script prints its own verdicts.
echo "open, save, repaint and memory" >&2
bench/open_compare.sh -b "$dir" -r "$runs" -o "$work/program" "$@" >"$work/program.txt"
echo "change size" >&2
bench/size_compare.sh -b "$dir/pixmend_app_bench" -r "$runs" -o "$work/size" >"$work/size.txt" 2>&1
echo "colour operations" >&2
bench/ops_compare.sh -b "$dir/pixmend_app_bench" -r "$runs" -o "$work/ops" >"$work/ops.txt" 2>&1
outside_runs=$((runs < 5 ? runs : 5))
if [ -x "$dir/x_wait_window" ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    echo "dithering timed from outside on Xvfb" >&2
    bench/dither_outside.sh -b "$dir/.." -r "$outside_runs" >"$work/outside" 2>&1 || true
    if [ -n "$old_build" ] && [ -x "$old_build/bench/x_wait_window" ]; then
        bench/dither_outside.sh -b "$old_build" -r "$outside_runs" 2>/dev/null |
            sed 's/^/before_/' >>"$work/outside" || true
    fi
fi
if [ -n "$old_build" ] && [ -x "$old_build/bench/pixmend_app_bench" ]; then
    echo "change size and dithering over $before" >&2
    bench/size_compare.sh -b "$old_build/bench/pixmend_app_bench" -r "$runs" \
        -o "$work/size_before" >/dev/null 2>&1 || true
    QT_QPA_PLATFORM=offscreen "${pin[@]}" "$old_build/bench/pixmend_app_bench" dither \
        /tmp/pixmend-bench-4000x3000-24.bmp 3 2>/dev/null | grep '^dither ' >"$work/dither_before" ||
        true
fi

ours() { awk -v k="BM_$1" '$1 == k { print $2 }' "$work/ours" | median; }
earlier() { [ -f "$work/old" ] && awk -v k="BM_$1" '$1 == k { print $2 }' "$work/old" | median; }
key() { [ -f "$work/$1" ] && awk -v k="$2" '$1 == k { print $2 }' "$work/$1"; }
program() { key program "$1"; }
size() { key size "$1"; }
ops() { key ops "$1"; }
outside() { [ -f "$work/outside" ] && sed -n "s/^$1=//p" "$work/outside" | head -n 1; }
lesser() { awk -v a="$1" -v b="$2" 'BEGIN { print (b != "" && b < a) ? b : a }'; }
half() { awk -v a="$1" 'BEGIN { if (a != "") printf "%.1f", a / 2 }'; }

# row TARGET PEER PEER_VALUE OURS UNIT HOW [GOAL]: HOW "over" gives ours /
# peer (lower is better), "under" peer / ours (higher is better); GOAL is
# the ratio the target asks for, at most (over) or at least (under), and
# decides met or missed ("-" where the row has no target).
row() {
    awk -v t="$1" -v p="$2" -v pv="$3" -v o="$4" -v u="$5" -v how="$6" -v goal="${7:-}" 'BEGIN {
        r = "-"
        if (pv != "" && o != "" && pv > 0 && o > 0) r = sprintf("%.2f", how == "over" ? o / pv : pv / o)
        fp = pv == "" ? "-" : sprintf("%.1f %s", pv, u)
        fo = o == "" ? "-" : sprintf("%.1f %s", o, u)
        if (u == "us" && pv != "" && pv < 10) fp = sprintf("%.2f %s", pv, u)
        if (u == "ms" && o != "" && o < 1) fo = sprintf("%.3f %s", o, u)
        if (u == "ms" && pv != "" && pv < 1) fp = sprintf("%.3f %s", pv, u)
        met = "-"
        if (goal != "" && r != "-") met = (how == "over" ? r <= goal + 0 : r >= goal + 0) ? "met" : "missed"
        printf "| %s | %s: %s | %s | %s | %s |\n", t, p, fp, fo, r, met }'
}
mb() { awk -v k="$1" 'BEGIN { if (k != "") printf "%.1f", k / 1000 }'; }

echo
echo "Closing figures ($(date -u +%Y-%m-%d), $(nproc) cpus, load $(cut -d' ' -f1-3 /proc/loadavg);"
echo "graphics: medians of $processes processes x 5 repetitions; program: medians of $runs runs;"
echo "the dither from outside: medians of $outside_runs runs)"
echo
echo "| Target | Limit or peer | Ours | Ratio | Met |"
echo "|---|---|---|---|---|"
gm=$(outside gm_dither_ms)
row "Dithering 4000 x 3000 24-bit, Enter to progress dialog gone, Xvfb: <= gm's whole command, default threads (ours / peer)" \
    "gm convert -ordered-dither Intensity 8x8 -monochrome, default threads" "$gm" \
    "$(outside dither_outside_ms)" ms over 1.0
row "Dithering from outside, stretch goal: <= half of gm's whole command (ours / target)" \
    "half of gm's whole command" "$(half "$gm")" "$(outside dither_outside_ms)" ms over 1.0
row "Dithering from outside beside gm with one thread (ours / peer)" "gm, one thread" \
    "$(outside gm_dither_one_thread_ms)" "$(outside dither_outside_ms)" ms over
if [ -n "$(outside before_dither_outside_ms)" ]; then
    row "Dithering from outside against $before (before / ours)" "$before" \
        "$(outside before_dither_outside_ms)" "$(outside dither_outside_ms)" ms under
fi
row "Dithering, Ok to repainted view, in the program, one core (ours / peer)" \
    "gm's whole command, one thread" "$(ops gm_dither_one_thread_ms)" "$(ops dither_ms)" ms over
if [ -s "$work/dither_before" ]; then
    row "Dithering in the program against $before (before / ours)" "$before" \
        "$(value median_ms <"$work/dither_before")" "$(ops dither_ms)" ms under
fi
row "Change Size 4000 x 3000 -> 8000 x 6000: <= 2.0x the plain C kernel (ours / limit)" \
    "plain C nearest kernel into fresh huge pages" "$(size size_limit_ms)" "$(size size_ms)" ms over 2.0
if [ -f "$work/size_before" ]; then
    row "Change Size against $before (before / ours)" "$before" "$(key size_before size_ms)" \
        "$(size size_ms)" ms under
fi
row "Change Size beside gm's whole command: start, decode 36 MB, encode 144 MB (ours / peer)" \
    "gm convert -sample 200%" "$(size gm_sample_ms)" "$(size size_ms)" ms over
row "Change Size beside gm's net cost: resize to null: less its decode and start (ours / peer)" \
    "gm's net cost" "$(size gm_sample_net_ms)" "$(size size_ms)" ms over
row "Change Size beside Pillow's nearest resize in its process (ours / peer)" \
    "Pillow resize NEAREST" "$(size pillow_resize_ms)" "$(size size_ms)" ms over
row "Change Size peak memory 4000 x 3000 -> 8000 x 6000: <= 1.0x (ours / budget)" \
    "old + 2 x new + 64 MB" "$(mb "$(size size_budget_kb)")" "$(mb "$(size size_hwm_kb)")" MB over 1.0
row "Change Size peak memory 8000 x 6000 -> 16000 x 12000: <= 1.0x (ours / budget)" \
    "old + 2 x new + 64 MB" "$(mb "$(size size_large_budget_kb)")" \
    "$(mb "$(size size_large_hwm_kb)")" MB over 1.0
if [ -f "$work/size_before" ]; then
    row "Change Size peak memory 8000 x 6000 -> 16000 x 12000 against $before (before / ours)" \
        "$before" "$(mb "$(key size_before size_large_hwm_kb)")" \
        "$(mb "$(size size_large_hwm_kb)")" MB under
fi
save=$(program save)
row "Save 144 MB: <= 1.3x cp (ours / peer)" "cp FILE COPY" "$(program cp)" "$save" ms over 1.3
row "Save beside cp followed by sync (ours / peer)" "cp FILE COPY; sync COPY" \
    "$(program cp_sync)" "$save" ms over
row "Save against one write of the file (ours / limit)" "one write()" "$(program write_limit)" \
    "$save" ms over
row "Save against one write followed by fsync (ours / limit)" "one write(), fsync()" \
    "$(program write_sync_limit)" "$save" ms over
first=$(program first_open_fit)
row "First open 144 MB, fresh process, to first paint (Fit): <= 1.5x cat (ours / peer)" \
    "cat FILE > /dev/null" "$(program cat)" "$first" ms over 1.5
row "First open against mapping the file and touching every page (ours / limit)" \
    "mmap, one read a page" "$(program touch_limit)" "$first" ms over
row "First open to paint (Normal), fresh process (ours / peer)" "cat FILE > /dev/null" \
    "$(program cat)" "$(program first_open_normal)" ms over
row "Re-open to paint (Fit), same process (ours / peer)" "cat FILE > /dev/null" \
    "$(program cat)" "$(program reopen_fit)" ms over
row "First open, whole process: start, open, paint, exit (ours / peer)" \
    "ImageMagick's whole process, decode + encode to /dev/null, policy lifted" \
    "$(program magick)" "$(program process_open_fit)" ms over
row "First open, whole process, beside a decode-only peer (ours / peer)" \
    "ImageMagick decoding alone (null:), policy lifted" "$(program magick_null)" \
    "$(program process_open_fit)" ms over
for m in normal zoom200 zoom400 shrink50 fit; do
    row "Full repaint of the 1920 x 1080 view, $m, Xvfb: <= 4 ms (ours / target)" "target" 4 \
        "$(program "xrepaint_$m")" ms over 1.0
done
for m in normal zoom200 zoom400 shrink50 fit; do
    row "Full repaint of the 1920 x 1080 view, $m, offscreen: <= 4 ms (ours / target)" "target" 4 \
        "$(program "repaint_$m")" ms over 1.0
done
row "Invert colors, the routine: <= 1 ms (ours / target)" "target" 1 "$(ops invert_routine_ms)" \
    ms over 1.0
row "Invert colors, the table, beside Pillow inverting a palette in its process (ours / peer)" \
    "Pillow putpalette of the inverted table" "$(ops pillow_palette_ms)" \
    "$(ops invert_routine_ms)" ms over
row "Invert colors, menu to repainted view, beside gm -negate: other work, every pixel, RLE8 out (ours / peer)" \
    "gm convert -negate" "$(ops gm_negate_ms)" "$(ops invert_ms)" ms over
row "Threshold 4000 x 3000 8-bit, Ok to repainted view: <= 50 ms (ours / target)" "target" 50 \
    "$(ops threshold_ms)" ms over 1.0
row "Threshold beside gm's net cost: -threshold to null: less its decode and start (ours / peer)" \
    "gm's net cost" "$(ops gm_threshold_net_ms)" "$(ops threshold_ms)" ms over
row "Threshold beside gm's whole command (ours / peer)" "gm convert -threshold 50%" \
    "$(ops gm_threshold_ms)" "$(ops threshold_ms)" ms over

fill=$(lesser "$(ours FillDestination)" "$(ours StreamFillDestination)")
fill_large=$(lesser "$(ours FillDestinationLarge)" "$(ours StreamFillDestinationLarge)")
for bits in 24 8; do
    for m in Normal Zoom200 Zoom400 Shrink50 Fit; do
        row "StretchDIBits $m, $bits-bit 4000 x 3000, 1920 x 1080 client (ours / limit)" \
            "filling the same destination, faster stores" "$fill" "$(ours "Stretch${bits}_$m")" us over
    done
done
row "50 %: the 2:1 path >= 2.2x the general gather, same stores (gather / ours)" \
    "general gather, one more source column" "$(ours Stretch24_Shrink50General)" \
    "$(ours Stretch24_Shrink50)" us under 2.2
if [ -n "$old" ]; then
    row "Fit, 24-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch24_Fit)" "$(ours Stretch24_Fit)" us under
    row "Fit, 8-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch8_Fit)" "$(ours Stretch8_Fit)" us under
    row "50 %, 24-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch24_Shrink50)" "$(ours Stretch24_Shrink50)" us under
    row "400 %, 24-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch24_Zoom400)" "$(ours Stretch24_Zoom400)" us under
    row "The per-pixel dither step against $before (before / ours)" "$before" \
        "$(earlier DitherStep)" "$(ours DitherStep)" us under
fi
row "The per-pixel dither step beside the same loop of four calls that do nothing (ours / limit)" \
    "four empty out-of-line calls a pixel" "$(ours DitherCallsAlone)" "$(ours DitherStep)" us over
row "400 %, destination in the cache: stores chosen by size (streamed / ours)" \
    "the same with stores that bypass the cache" "$(ours Stretch24_Zoom400Streamed)" \
    "$(ours Stretch24_Zoom400)" us under
row "400 %, 7680 x 4320 destination beyond the cache (cached / ours)" \
    "the same through the cache" "$(ours Stretch24_Zoom400LargeCached)" \
    "$(ours Stretch24_Zoom400Large)" us under
row "400 %, 7680 x 4320 destination beyond the cache (ours / limit)" \
    "filling the same destination, faster stores" "$fill_large" "$(ours Stretch24_Zoom400Large)" us over
row "SetDIBits + GetDIBits 4000 x 3000 24-bit (ours / bound)" \
    "the same bytes copied, faster stores" \
    "$(lesser "$(ours CopySetGet)" "$(ours StreamCopySetGet)")" "$(ours SetGetDIBits24)" us over
row "RLE8 4000 x 4000, one scroll step's 800 x 16 strip: <= 0.5 ms (ours / target)" "target" 500 \
    "$(ours PaintStripRle8Photo4000)" us over 1.0
row "The same strip of the same picture stored plain (ours / plain)" "8-bit rows" \
    "$(ours PaintStripPlain8Photo4000)" "$(ours PaintStripRle8Photo4000)" us over
if [ -n "$old" ]; then
    row "RLE8 strip against $before (before / ours)" "$before" \
        "$(earlier PaintStripRle8Photo4000)" "$(ours PaintStripRle8Photo4000)" us under
fi
if [ -n "${PIXMEND_BENCH_RLE_FILE:-}" ]; then
    row "RLE8 strip of $(basename "$PIXMEND_BENCH_RLE_FILE") (ours / limit)" \
        "one read of the codes below the strip" "$(ours ReadCodesBelowStripLimit)" \
        "$(ours PaintStripFromFile)" us over
fi
budget=$(awk -v b="$(program file_bytes)" 'BEGIN { printf "%.1f", (b / 1024 + 65536) / 1024 }')
for where in offscreen x; do
    hwm=$(program "hwm_${where}_kb")
    [ -z "$hwm" ] && continue
    row "Peak resident memory at every mode, 1920 x 1080 ($([ $where = x ] && echo Xvfb || echo offscreen)): <= 1.0x (ours / budget)" \
        "image bytes + 64 MiB" "$budget" "$(awk -v h="$hwm" 'BEGIN { printf "%.1f", h / 1024 }')" \
        MiB over 1.0
done
for where in x offscreen; do
    [ -z "$(program "show_$where")" ] && continue
    row "Painting straight into the window system's buffer ($([ $where = x ] && echo Xvfb || echo offscreen)): what it would save (copy / Qt's paint)" \
        "Qt's paint of the 1920 x 1080 client" "$(program "show_$where")" \
        "$(program "copy_$where")" ms over
done
echo
cat "$work/program.txt" "$work/size.txt" "$work/ops.txt"
[ -f "$work/outside" ] && cat "$work/outside"
exit 0
