#!/usr/bin/env bash
# Change Size of a 4000 x 3000 24-bit BMP to 8000 x 6000: Pixmend's command
# from the menu to the repainted view (pixmend_app_bench size) beside
# GraphicsMagick's whole command on the same file, both on one core, with
# Pixmend's peak resident memory against its budget.
#   bench/size_compare.sh [-b BENCH] [-r RUNS] [-c CORE] [FILE]
# FILE defaults to /tmp/pixmend-bench-4000x3000.bmp and is made when absent.
# The image is never kept in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=7
core=0
while getopts "b:r:c:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    *) sed -n '2,8p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-4000x3000.bmp}

if [ ! -x "$bench" ]; then
    echo "no $bench: build with -DPIXMEND_BENCH=ON first" >&2
    exit 1
fi
[ -f "$file" ] || "$bench" make "$file" 4000 3000

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
one_core=(taskset -c "$core")
out=$(mktemp --suffix=.bmp)
trap 'rm -f "$out"' EXIT
cat "$file" >/dev/null  # warm the page cache

pixmend=$("${one_core[@]}" "$bench" size "$file" 8000 6000 "$runs" 2>/dev/null)
echo "$pixmend"

gm_line=""
if command -v gm >/dev/null; then
    "${one_core[@]}" gm convert "$file" -sample 200% "$out"  # warm-up
    times=()
    for ((i = 0; i < runs; i++)); do
        t0=$(date +%s%N)
        "${one_core[@]}" gm convert "$file" -sample 200% "$out"
        t1=$(date +%s%N)
        times+=("$(( (t1 - t0) / 1000 ))")
    done
    gm_line=$(printf '%s\n' "${times[@]}" | sort -n | awk '
        { v[NR] = $1 / 1000.0 }
        END {
            med = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "gm min_ms=%.1f median_ms=%.1f n=%d\n", v[1], med, NR
        }')
    echo "$gm_line"
fi

field() {  # LINE-PREFIX KEY
    printf '%s\n%s\n' "$pixmend" "$gm_line" | awk -v p="$1" -v k="$2" 'index($0, p " ") == 1 {
        for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) { print kv[2]; exit } } }'
}

echo
printf '%-46s %9s %9s\n' "Change Size 4000x3000 -> 8000x6000, one core" "min ms" "median ms"
printf '%-46s %9.1f %9.1f  (target 300: %s)\n' "Pixmend, menu to repainted view" \
    "$(field size min_ms)" "$(field size median_ms)" \
    "$(awk -v m="$(field size median_ms)" 'BEGIN { print (m <= 300 ? "met" : "missed") }')"
for what in CreateBitmap StretchDIBits GlobalReAlloc GetDIBits; do
    printf '  %-44s %9.1f %9.1f\n' "$what" "$(field "size_part what=$what" min_ms)" \
        "$(field "size_part what=$what" median_ms)"
done
if [ -n "$gm_line" ]; then
    printf '%-46s %9.1f %9.1f\n' "gm convert FILE -sample 200% OUT.bmp" \
        "$(field gm min_ms)" "$(field gm median_ms)"
fi
awk -v h="$(field size_memory hwm_kb)" -v b="$(field size_memory budget_kb)" \
    -v s="$(field size_memory start_rss_kb)" 'BEGIN {
    printf "Peak resident memory during Change Size: %.1f MiB (%.1f MiB before it); budget %.1f MiB: %s\n",
        h / 1024, s / 1024, b / 1024, (h <= b ? "met" : "missed") }'
