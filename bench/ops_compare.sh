#!/usr/bin/env bash
# Whole-command figures of the colour operations on 4000 x 3000 images, on
# one core, beside GraphicsMagick's whole commands on the same files in the
# same run: Invert colors (gm -negate), Monochromatic by threshold
# (gm -threshold 50%), by dithering (gm -ordered-dither Intensity 8x8), and
# how soon a Cancel stops a running dither; gm's net cost of the threshold
# (written nowhere, less gm decoding the file alone) and Pillow inverting an
# 8-bit picture's table alone, the same work as Invert colors.
#   bench/ops_compare.sh [-b BENCH] [-r RUNS] [-c CORE] [-o RESULTS]
# The images are made in /tmp when absent (an 8-bit grey ramp and a 24-bit
# pattern) and never kept in the source tree. Pixmend's figures run from the
# Ok (or the menu choice) to the repainted view inside the running program;
# GraphicsMagick's include reading and writing the files. RESULTS receives
# "key value" lines for bench/report.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=5
core=2
results_out=
while getopts "b:r:c:o:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    o) results_out=$OPTARG ;;
    *) sed -n '2,15p' "$0" >&2; exit 2 ;;
    esac
done
if [ ! -x "$bench" ]; then
    echo "no $bench: build with -DPIXMEND_BENCH=ON first" >&2
    exit 1
fi

grey=/tmp/pixmend-bench-4000x3000-8.bmp
colour=/tmp/pixmend-bench-4000x3000-24.bmp
[ -f "$grey" ] || "$bench" make8 "$grey" 4000 3000
[ -f "$colour" ] || "$bench" make "$colour" 4000 3000
out=$(mktemp -d)
results=$(mktemp)
trap 'rm -rf "$out" "$results"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export OMP_NUM_THREADS=1
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$core")

# shellcheck source=bench/timing.sh
source bench/timing.sh

cat "$grey" "$colour" >/dev/null  # warm the page cache
{
    if command -v gm >/dev/null; then
        time_runs gm_negate "${pin[@]}" gm convert "$grey" -negate "BMP3:$out/negate.bmp"
        time_runs gm_threshold "${pin[@]}" gm convert "$grey" -threshold 50% "BMP3:$out/t.bmp"
        time_runs gm_threshold_null "${pin[@]}" gm convert "$grey" -threshold 50% null:
        time_runs gm_decode_grey "${pin[@]}" gm convert "$grey" null:
        time_runs gm_dither "${pin[@]}" gm convert "$colour" -ordered-dither Intensity 8x8 -monochrome \
            "BMP3:$out/d.bmp"
    fi
    if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
        "${pin[@]}" /usr/bin/python3 bench/pillow_peers.py palette "$grey" "$runs"
    fi
    "${pin[@]}" "$bench" invert "$grey" "$runs"
    "${pin[@]}" "$bench" threshold "$grey" "$runs"
    "${pin[@]}" "$bench" dither "$colour" "$(( runs < 3 ? runs : 3 ))"
    "${pin[@]}" "$bench" dither_cancel "$colour" "$(( runs < 3 ? runs : 3 ))"
} 2>/dev/null | tee "$results"

gm_threshold_net=$(awk -v a="$(field gm_threshold_null median_ms)" -v b="$(field gm_decode_grey median_ms)" \
    'BEGIN { if (a != "" && b != "") printf "%.1f", a - b }')
if [ -n "$results_out" ]; then
    {
        echo "invert_routine_ms $(field invert_routine median_ms)"
        echo "invert_ms $(field invert median_ms)"
        echo "pillow_palette_ms $(field pillow_palette median_ms)"
        echo "gm_negate_ms $(field gm_negate median_ms)"
        echo "threshold_ms $(field threshold median_ms)"
        echo "gm_threshold_ms $(field gm_threshold median_ms)"
        echo "gm_threshold_net_ms $gm_threshold_net"
        echo "dither_ms $(field dither median_ms)"
        echo "gm_dither_one_thread_ms $(field gm_dither median_ms)"
        echo "dither_row_max_ms $(field dither_row max_ms)"
        echo "dither_row_ms $(field dither_row median_ms)"
        echo "dither_cancel_ms $(field dither_cancel median_ms)"
    } >"$results_out"
fi

verdict() {  # MS LIMIT
    awk -v m="$1" -v l="$2" 'BEGIN { if (m == "") print ""; else print (m <= l ? "met" : "missed") }'
}
echo
printf '%-44s %10s %10s  %s\n' "What (4000 x 3000, one core)" "best ms" "median ms" "target"
row() { printf '%-44s %10s %10s  %s\n' "$1" "${2:--}" "${3:--}" "${4:-}"; }
row "gm convert -negate (8-bit): other work, every pixel" "$(field gm_negate best_ms)" \
    "$(field gm_negate median_ms)"
row "Pillow inverting the table alone, in-process" "-" "$(field pillow_palette median_ms)"
row "Invert colors, the routine alone" "$(field invert_routine min_ms)" \
    "$(field invert_routine median_ms)" "<= 1 ms: $(verdict "$(field invert_routine median_ms)" 1)"
row "Invert colors, menu to repainted view" "$(field invert min_ms)" "$(field invert median_ms)"
row "gm convert -threshold 50% (8-bit)" "$(field gm_threshold best_ms)" \
    "$(field gm_threshold median_ms)"
row "gm net: -threshold 50% null: less decoding" "-" "$gm_threshold_net"
row "Monochromatic threshold, Ok to view" "$(field threshold min_ms)" \
    "$(field threshold median_ms)" "<= 50 ms: $(verdict "$(field threshold median_ms)" 50)"
row "gm convert -ordered-dither Intensity 8x8 (1 thread)" "$(field gm_dither best_ms)" \
    "$(field gm_dither median_ms)"
row "Monochromatic dithering, Ok to view" "$(field dither min_ms)" "$(field dither median_ms)"
echo "Dithering: $(field dither best_mpx_s) million pixels per second at best," \
    "$(field dither median_mpx_s) median (target >= 40)"
echo "Longest stretch between two pumps during the dither: $(field dither_row max_ms) ms" \
    "(median row $(field dither_row median_ms) ms)"
echo "Cancel (Escape in the middle row) to the main loop with the view repainted:" \
    "$(field dither_cancel median_ms) ms median; one row $(field dither_cancel_row median_ms) ms;" \
    "the repaint alone $(field dither_cancel_repaint median_ms) ms"
