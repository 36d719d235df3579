#!/usr/bin/env bash
# Change Size of a 4000 x 3000 24-bit BMP to 8000 x 6000: Pixmend's command
# from the menu to the repainted view (pixmend_app_bench size) beside its
# limit, a plain C nearest kernel writing the same output into fresh memory
# asked for huge pages (size_limit), and beside its peers:
# GraphicsMagick's whole command, gm's net cost (the resize written nowhere,
# less gm decoding the file alone) and Pillow's nearest resize in its own
# process; then Pixmend's peak resident memory against old + 2 x new + 64 MB
# at that size and from 8000 x 6000 to 16000 x 12000. All on one core.
#   bench/size_compare.sh [-b BENCH] [-r RUNS] [-c CORE] [-o RESULTS] [FILE [LARGE]]
# FILE defaults to /tmp/pixmend-bench-4000x3000.bmp, LARGE to
# /tmp/pixmend-bench-8000x6000.bmp; both are made when absent and never kept
# in the source tree. RESULTS receives "key value" lines for bench/report.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=7
core=0
results_out=
while getopts "b:r:c:o:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    o) results_out=$OPTARG ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-4000x3000.bmp}
large=${2:-/tmp/pixmend-bench-8000x6000.bmp}
limit=$(dirname "$bench")/size_limit

for tool in "$bench" "$limit"; do
    if [ ! -x "$tool" ]; then
        echo "no $tool: build with -DPIXMEND_BENCH=ON first" >&2
        exit 1
    fi
done
[ -f "$file" ] || "$bench" make "$file" 4000 3000
[ -f "$large" ] || "$bench" make "$large" 8000 6000

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
export OMP_NUM_THREADS=1
one_core=(taskset -c "$core")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/out.bmp
cat "$file" "$large" >/dev/null  # warm the page cache

# shellcheck source=bench/timing.sh
source bench/timing.sh
results=$work/results
: >"$results"

"${one_core[@]}" "$bench" size "$file" 8000 6000 "$runs" 2>/dev/null | tee -a "$results"
"${one_core[@]}" "$bench" size "$large" 16000 12000 2 2>/dev/null |
    sed 's/^size_memory /size_memory_large /; s/^size /size_large /; s/^size_part /size_part_large /' |
    tee -a "$results"
limits=()
for ((i = 0; i <= runs; i++)); do
    t=$("${one_core[@]}" "$limit" "$file" 8000 6000 | value ms)
    ((i == 0)) || limits+=("$t")
done
echo "size_limit median_ms=$(printf '%s\n' "${limits[@]}" | median)" | tee -a "$results"

if command -v gm >/dev/null; then
    "${one_core[@]}" gm convert "$file" -sample 200% "BMP3:$out"  # warm-up
    time_runs gm_sample "${one_core[@]}" gm convert "$file" -sample 200% "BMP3:$out" | tee -a "$results"
    time_runs gm_sample_null "${one_core[@]}" gm convert "$file" -sample 200% null: | tee -a "$results"
    time_runs gm_decode "${one_core[@]}" gm convert "$file" null: | tee -a "$results"
fi
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
    "${one_core[@]}" /usr/bin/python3 bench/pillow_peers.py resize "$file" 8000 6000 "$runs" |
        tee -a "$results"
fi

ours=$(field size median_ms)
kernel=$(field size_limit median_ms)
gm_net=$(awk -v a="$(field gm_sample_null median_ms)" -v b="$(field gm_decode median_ms)" \
    'BEGIN { if (a != "" && b != "") printf "%.1f", a - b }')
if [ -n "$results_out" ]; then
    {
        echo "size_ms $ours"
        echo "size_limit_ms $kernel"
        echo "gm_sample_ms $(field gm_sample median_ms)"
        echo "gm_sample_net_ms $gm_net"
        echo "pillow_resize_ms $(field pillow_resize median_ms)"
        for what in CreateBitmap StretchDIBits GlobalAlloc GetDIBits; do
            echo "size_part_$what $(field "size_part what=$what" median_ms)"
        done
        echo "size_hwm_kb $(field size_memory hwm_kb)"
        echo "size_budget_kb $(field size_memory budget_kb)"
        echo "size_large_hwm_kb $(field size_memory_large hwm_kb)"
        echo "size_large_budget_kb $(field size_memory_large budget_kb)"
        echo "size_large_ms $(field size_large median_ms)"
    } >"$results_out"
fi

echo
printf '%-52s %9s %9s\n' "Change Size 4000x3000 -> 8000x6000, one core" "median ms" "ratio"
printf '%-52s %9s\n' "Pixmend, menu to repainted view" "$ours"
for what in CreateBitmap StretchDIBits GlobalAlloc GetDIBits; do
    printf '  %-50s %9s\n' "$what" "$(field "size_part what=$what" median_ms)"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else printf "-" }'; }
printf '%-52s %9s %9s  %s\n' "limit: plain C nearest kernel, fresh huge pages" "$kernel" \
    "$(ratio "$ours" "$kernel")" \
    "$(awk -v r="$(ratio "$ours" "$kernel")" 'BEGIN { print (r != "-" && r <= 2.0) ? "met (<= 2.0x)" : "missed (goal <= 2.0x)" }')"
printf '%-52s %9s %9s\n' "gm convert FILE -sample 200% OUT.bmp (whole)" "$(field gm_sample median_ms)" \
    "$(ratio "$ours" "$(field gm_sample median_ms)")"
printf '%-52s %9s %9s\n' "gm net: -sample 200% null: less gm decoding alone" "$gm_net" \
    "$(ratio "$ours" "$gm_net")"
printf '%-52s %9s %9s\n' "Pillow nearest resize, in its process" "$(field pillow_resize median_ms)" \
    "$(ratio "$ours" "$(field pillow_resize median_ms)")"
for size in "" _large; do
    awk -v h="$(field "size_memory$size" hwm_kb)" -v b="$(field "size_memory$size" budget_kb)" \
        -v what="$([ -z "$size" ] && echo "4000x3000 -> 8000x6000" || echo "8000x6000 -> 16000x12000")" 'BEGIN {
        if (h == "" || b == "") exit
        printf "Peak resident memory, %s: %.1f MB against old + 2 x new + 64 MB = %.1f MB: %.3fx, %s\n",
            what, h / 1000, b / 1000, h / b, (h <= b ? "met" : "missed") }'
done
