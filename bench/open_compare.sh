#!/usr/bin/env bash
# Whole-command figures for one large BMP: reading it (cat, the limit),
# converting it with ImageMagick, and Pixmend's own open to first paint,
# full repaints and peak memory from pixmend_app_bench, side by side.
#   bench/open_compare.sh [-b BENCH] [-r RUNS] [-n REPAINTS] [FILE]
# FILE defaults to /tmp/pixmend-bench-8000x6000.bmp and is made when absent
# (with ImageMagick's plasma when PIXMEND_BENCH_PLASMA=1, else by the
# benchmark itself, which is much faster). The image is never kept in the
# source tree. Commands run with a warm page cache; each is run RUNS times.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=7
repaints=200
while getopts "b:r:n:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    n) repaints=$OPTARG ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-8000x6000.bmp}

if [ ! -x "$bench" ]; then
    echo "no $bench: build with -DPIXMEND_BENCH=ON first" >&2
    exit 1
fi
if [ ! -f "$file" ]; then
    echo "making $file" >&2
    if [ "${PIXMEND_BENCH_PLASMA:-0}" = 1 ] && command -v convert >/dev/null; then
        convert -size 8000x6000 plasma:fractal -type truecolor "BMP3:$file"
    else
        "$bench" make "$file" 8000 6000
    fi
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

# shellcheck source=bench/timing.sh
source bench/timing.sh

# Peak resident memory of a command in kB.
max_rss_kb() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1
}

cat_to_null() { cat "$file" >/dev/null; }
convert_to_null() { convert "$file" BMP3:/dev/null; }

cat "$file" >/dev/null  # warm the page cache
bytes=$(stat -c %s "$file")

results=$(mktemp)
trap 'rm -f "$results"' EXIT
{
    time_runs cat cat_to_null
    if command -v convert >/dev/null; then
        time_runs convert convert_to_null
        [ -x /usr/bin/time ] && echo "convert_memory max_rss_kb=$(max_rss_kb convert "$file" BMP3:/dev/null)"
    fi
    time_runs pixmend_process "$bench" open "$file" fit 1
    "$bench" read "$file" "$runs"
    "$bench" open "$file" fit "$runs"
    "$bench" open "$file" normal "$runs"
    "$bench" repaint "$file" "$repaints"
} | tee "$results"

cat_best=$(field cat best_ms)
echo
echo "File: $file ($bytes bytes)"
printf '%-34s %10s %10s  %s\n' "What" "best ms" "median ms" "against cat (best)"
row() {  # label best median
    awk -v l="$1" -v b="$2" -v m="$3" -v c="$cat_best" 'BEGIN {
        printf "%-34s %10.1f %10.1f  %.2fx\n", l, b, m, (c > 0 ? m / c : 0) }'
}
row "cat FILE > /dev/null" "$cat_best" "$(field cat median_ms)"
if [ -n "$(field convert best_ms)" ]; then
    row "convert FILE BMP3:/dev/null" "$(field convert best_ms)" "$(field convert median_ms)"
fi
row "pixmend process, open at Fit" "$(field pixmend_process best_ms)" \
    "$(field pixmend_process median_ms)"
row "read into block (in process)" "$(field read min_ms)" "$(field read median_ms)"
row "open to first paint, Fit" "$(field 'open mode=fit' min_ms)" "$(field 'open mode=fit' median_ms)"
row "open to first paint, Normal" "$(field 'open mode=normal' min_ms)" \
    "$(field 'open mode=normal' median_ms)"
echo
printf '%-10s %9s %9s %7s | %s\n' "Repaint" "min ms" "mean ms" "4 ms" \
    "mean ms of the parts: unerased paint, fill alone, StretchDIBits alone"
for m in normal zoom200 zoom400 shrink50 fit; do
    awk -v l="$m" -v b="$(field "repaint mode=$m" min_ms)" -v a="$(field "repaint mode=$m" mean_ms)" \
        -v u="$(field "repaint_unerased mode=$m" mean_ms)" -v f="$(field "part_fill mode=$m" mean_ms)" \
        -v s="$(field "part_stretch mode=$m" mean_ms)" \
        'BEGIN { printf "%-10s %9.2f %9.2f %7s | %8.2f %8.2f %8.2f\n", l, b, a,
                 (a <= 4.0 ? "met" : "missed"), u, f, s }'
done
echo
hwm=$(field memory hwm_kb)
base=$(field memory baseline_hwm_kb)
budget=$(( bytes / 1024 + 64 * 1024 ))
awk -v h="$hwm" -v b="$base" -v g="$budget" -v bytes="$bytes" -v s="$(field process start_rss_kb)" 'BEGIN {
    printf "Peak resident memory: %.1f MiB (at start %.1f MiB, window system and empty window %.1f MiB);\n", h / 1024, s / 1024, b / 1024
    printf "  target: image %.1f MiB + 64 MiB = %.1f MiB: %s\n", bytes / 1048576, g / 1024, (h <= g ? "met" : "missed") }'
if [ -n "$(field convert_memory max_rss_kb)" ]; then
    awk -v c="$(field convert_memory max_rss_kb)" 'BEGIN {
        printf "ImageMagick convert peak resident memory: %.1f MB\n", c / 1024 }'
fi
awk -v c="$cat_best" -v f="$(field 'open mode=fit' median_ms)" -v n="$(field 'open mode=normal' median_ms)" 'BEGIN {
    printf "Open within 1.5x of cat: Fit %s (%.2fx), Normal %s (%.2fx)\n",
        (f <= 1.5 * c ? "met" : "missed"), f / c, (n <= 1.5 * c ? "met" : "missed"), n / c }'
