#!/usr/bin/env bash
# Whole-command figures of the colour operations on 4000 x 3000 images, on
# one core, beside GraphicsMagick's whole commands on the same files in the
# same run: Invert colors (gm -negate), Monochromatic by threshold
# (gm -threshold 50%), by dithering (gm -ordered-dither Intensity 8x8), and
# how soon a Cancel stops a running dither.
#   bench/ops_compare.sh [-b BENCH] [-r RUNS] [-c CORE]
# The images are made in /tmp when absent (an 8-bit grey ramp and a 24-bit
# pattern) and never kept in the source tree. Pixmend's figures run from the
# Ok (or the menu choice) to the repainted view inside the running program;
# GraphicsMagick's include reading and writing the files.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=5
core=2
while getopts "b:r:c:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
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
        time_runs gm_dither "${pin[@]}" gm convert "$colour" -ordered-dither Intensity 8x8 \
            "BMP3:$out/d.bmp"
    fi
    "${pin[@]}" "$bench" invert "$grey" "$runs"
    "${pin[@]}" "$bench" threshold "$grey" "$runs"
    "${pin[@]}" "$bench" dither "$colour" "$(( runs < 3 ? runs : 3 ))"
    "${pin[@]}" "$bench" dither_cancel "$colour" "$(( runs < 3 ? runs : 3 ))"
} 2>/dev/null | tee "$results"

echo
printf '%-44s %10s %10s  %s\n' "What (4000 x 3000, one core)" "best ms" "median ms" "target"
row() { printf '%-44s %10s %10s  %s\n' "$1" "${2:--}" "${3:--}" "${4:-}"; }
row "gm convert -negate (8-bit)" "$(field gm_negate best_ms)" "$(field gm_negate median_ms)"
row "Invert colors, the routine alone" "$(field invert_routine min_ms)" \
    "$(field invert_routine median_ms)" "<= 1 ms"
row "Invert colors, menu to repainted view" "$(field invert min_ms)" "$(field invert median_ms)"
row "gm convert -threshold 50% (8-bit)" "$(field gm_threshold best_ms)" \
    "$(field gm_threshold median_ms)"
row "Monochromatic threshold, Ok to view" "$(field threshold min_ms)" \
    "$(field threshold median_ms)" "<= 50 ms"
row "gm convert -ordered-dither Intensity 8x8" "$(field gm_dither best_ms)" \
    "$(field gm_dither median_ms)"
row "Monochromatic dithering, Ok to view" "$(field dither min_ms)" "$(field dither median_ms)"
echo "Dithering: $(field dither best_mpx_s) million pixels per second at best," \
    "$(field dither median_mpx_s) median (target >= 40)"
echo "Longest stretch between two pumps during the dither: $(field dither_row max_ms) ms" \
    "(median row $(field dither_row median_ms) ms)"
echo "Cancel (Escape in the middle row) to the main loop with the view repainted:" \
    "$(field dither_cancel median_ms) ms median; one row $(field dither_cancel_row median_ms) ms;" \
    "the repaint alone $(field dither_cancel_repaint median_ms) ms"
