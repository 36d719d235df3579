#!/usr/bin/env bash
# The closing table of the benchmarks: target | limit or peer | ours | ratio,
# every figure a median over several processes measured in this one run.
#   bench/report.sh [-b BENCHDIR] [-p PROCESSES] [-r RUNS] [-B REV] [FILE]
# BENCHDIR (build-bench/bench) holds the benchmark programs, built with the
# program's own build type. PROCESSES runs of the graphics benchmarks (5
# repetitions each) and RUNS rounds of the whole-program figures
# (bench/open_compare.sh, which FILE goes to). With -B the graphics calls of
# revision REV are built with today's benchmark sources and measured in the
# same processes' turns, for "faster than before" rows. PIXMEND_BENCH_CPU
# pins the graphics benchmarks to one cpu with taskset. PIXMEND_BENCH_RLE_FILE
# names an RLE BMP written by another program for one more strip row.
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
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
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

# The same benchmark sources over the graphics layer of REV, in a tree of
# its own.
old=
if [ -n "$before" ]; then
    echo "building the graphics benchmarks over $before" >&2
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
    cmake -S "$work/before" -B "$work/before/build" -DPIXMEND_BENCH=ON -DPIXMEND_TESTS=OFF \
        -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/../CMakeCache.txt")" \
        >/dev/null
    cmake --build "$work/before/build" --target pixmend_bench -j "$(nproc)" >/dev/null
    old=$work/before/build/bench/pixmend_bench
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
bench/open_compare.sh -b "$dir" -r "$runs" -o "$work/program" "$@" >"$work/program.txt"

ours() { awk -v k="BM_$1" '$1 == k { print $2 }' "$work/ours" | median; }
earlier() { [ -f "$work/old" ] && awk -v k="BM_$1" '$1 == k { print $2 }' "$work/old" | median; }
program() { awk -v k="$1" '$1 == k { print $2 }' "$work/program"; }
lesser() { awk -v a="$1" -v b="$2" 'BEGIN { print (b != "" && b < a) ? b : a }'; }

# row TARGET PEER PEER_VALUE OURS UNIT HOW: HOW "over" gives ours / peer
# (lower is better), "under" peer / ours (higher is better).
row() {
    awk -v t="$1" -v p="$2" -v pv="$3" -v o="$4" -v u="$5" -v how="$6" 'BEGIN {
        r = "-"
        if (pv != "" && o != "" && pv > 0 && o > 0) r = sprintf("%.2f", how == "over" ? o / pv : pv / o)
        fp = pv == "" ? "-" : sprintf("%.1f %s", pv, u)
        fo = o == "" ? "-" : sprintf("%.1f %s", o, u)
        printf "| %s | %s: %s | %s | %s |\n", t, p, fp, fo, r }'
}

fill=$(lesser "$(ours FillDestination)" "$(ours StreamFillDestination)")
fill_large=$(lesser "$(ours FillDestinationLarge)" "$(ours StreamFillDestinationLarge)")
uncached=$(ours CopyToUncachedDestination)
echo
echo "Closing figures ($(date -u +%Y-%m-%d), $(nproc) cpus, load $(cut -d' ' -f1-3 /proc/loadavg);"
echo "graphics: medians of $processes processes x 5 repetitions; program: medians of $runs runs)"
echo
echo "| Target | Limit or peer | Ours | Ratio |"
echo "|---|---|---|---|"
for bits in 24 8; do
    for m in Normal Zoom200 Zoom400 Shrink50 Fit; do
        row "StretchDIBits $m, $bits-bit 4000 x 3000, 1920 x 1080 client (ours / limit)" \
            "writing the destination once, faster stores" "$fill" "$(ours "Stretch${bits}_$m")" us over
    done
done
row "Stretch 1920 x 1080 written against a copy whose destination leaves the cache (24-bit Normal / copy)" \
    "8 MB copy into a cold destination" "$uncached" "$(ours Stretch24_Normal)" us over
row "50 %: the 2:1 path >= 2.2x the general gather, same stores (gather / ours)" \
    "general gather, one more source column" "$(ours Stretch24_Shrink50General)" \
    "$(ours Stretch24_Shrink50)" us under
if [ -n "$old" ]; then
    row "Fit >= 1.3x faster than $before, 24-bit (before / ours)" "$before" \
        "$(earlier Stretch24_Fit)" "$(ours Stretch24_Fit)" us under
    row "Fit, 8-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch8_Fit)" "$(ours Stretch8_Fit)" us under
    row "50 %, 24-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch24_Shrink50)" "$(ours Stretch24_Shrink50)" us under
    row "400 %, 24-bit, against $before (before / ours)" "$before" \
        "$(earlier Stretch24_Zoom400)" "$(ours Stretch24_Zoom400)" us under
fi
row "400 %, destination in the cache: stores chosen by size (streamed / ours)" \
    "the same with stores that bypass the cache" "$(ours Stretch24_Zoom400Streamed)" \
    "$(ours Stretch24_Zoom400)" us under
row "400 %, 7680 x 4320 destination beyond the cache (cached / ours)" \
    "the same through the cache" "$(ours Stretch24_Zoom400LargeCached)" \
    "$(ours Stretch24_Zoom400Large)" us under
row "400 %, 7680 x 4320 destination beyond the cache (ours / limit)" \
    "writing the destination once, faster stores" "$fill_large" "$(ours Stretch24_Zoom400Large)" us over
row "SetDIBits + GetDIBits 4000 x 3000 24-bit (ours / bound)" \
    "the same bytes copied, faster stores" \
    "$(lesser "$(ours CopySetGet)" "$(ours StreamCopySetGet)")" "$(ours SetGetDIBits24)" us over
row "RLE8 4000 x 4000, one scroll step's 800 x 16 strip: <= 0.5 ms (ours / target)" "target" 500 \
    "$(ours PaintStripRle8Photo4000)" us over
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
limit=$(program read_limit_huge)
row "First open of the 144 MB file to paint (Fit), fresh process: <= 1.2x (ours / limit)" \
    "the same read pattern in C into fresh memory" "$limit" "$(program first_open_fit)" ms over
row "First open (Fit) against cat (ours / peer)" "cat FILE > /dev/null" "$(program cat)" \
    "$(program first_open_fit)" ms over
row "First open (Fit) against ImageMagick (ours / peer)" "convert-im6 decode, policy lifted" \
    "$(program magick)" "$(program first_open_fit)" ms over
row "First open to paint (Normal), fresh process (ours / limit)" \
    "the same read pattern in C into fresh memory" "$limit" "$(program first_open_normal)" ms over
row "Re-open to paint (Fit), same process (ours / limit)" \
    "the same read pattern in C into fresh memory" "$limit" "$(program reopen_fit)" ms over
row "Save: own overhead <= 10 % (ours / limit)" "the same 14 + 8192-byte write pattern in C" \
    "$(program write_limit)" "$(program save)" ms over
row "Save against cp (ours / peer)" "cp FILE COPY" "$(program cp)" "$(program save)" ms over
budget=$(awk -v b="$(program file_bytes)" 'BEGIN { printf "%.1f", (b / 1024 + 65536) / 1024 }')
for where in offscreen x; do
    hwm=$(program "hwm_${where}_kb")
    [ -z "$hwm" ] && continue
    row "Peak resident memory at every mode, 1920 x 1080 ($([ $where = x ] && echo Xvfb || echo offscreen)) (ours / budget)" \
        "image bytes + 64 MiB" "$budget" "$(awk -v h="$hwm" 'BEGIN { printf "%.1f", h / 1024 }')" MiB over
done
for where in x offscreen; do
    [ -z "$(program "show_$where")" ] && continue
    row "Painting straight into the window system's buffer ($([ $where = x ] && echo Xvfb || echo offscreen)): what it would save (copy / Qt's paint)" \
        "Qt's paint of the 1920 x 1080 client" "$(program "show_$where")" \
        "$(program "copy_$where")" ms over
done
for m in normal zoom200 zoom400 shrink50 fit; do
    row "Full repaint of the 1920 x 1080 view, $m (ours / target)" "target" 4 \
        "$(program "repaint_$m")" ms over
done
echo
cat "$work/program.txt"
