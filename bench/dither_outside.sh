#!/usr/bin/env bash
# Dithering timed from outside the program, the way a user waits for it: the
# real program on an X server (Xvfb), driven from the keyboard alone (File
# Open, the file's path, Edit Monochromatic, Dithering), timed from the Enter
# in the Monochromatic dialog until the progress dialog has gone from the
# screen. Beside it GraphicsMagick's whole command on the same file, with its
# default threads and with one.
#   bench/dither_outside.sh [-b BUILD] [-r RUNS] [FILE]
# BUILD is the build folder with app/pixmend and bench/x_wait_window
# (build-bench). FILE defaults to /tmp/pixmend-bench-4000x3000-24.bmp and is
# made when absent. Prints "dither_outside_ms=..." and "gm_dither_ms=..."
# lines (medians) and the runs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
runs=5
while getopts "b:r:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-4000x3000-24.bmp}
app=$build/app/pixmend
wait_window=$build/bench/x_wait_window
for tool in "$app" "$wait_window" "$build/bench/pixmend_app_bench"; do
    if [ ! -x "$tool" ]; then
        echo "no $tool: build the benchmarks first" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "dither_outside: no $tool" >&2
        exit 1
    fi
done
[ -f "$file" ] || "$build/bench/pixmend_app_bench" make "$file" 4000 3000
file=$(realpath "$file")

# shellcheck source=bench/timing.sh
source bench/timing.sh

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((70 + RANDOM % 200))
Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.05
done
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work HOME=$work
cat "$file" >/dev/null  # warm the page cache

# Waits until a window of the title is shown; its id on standard output.
shown() {
    xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# One run: a fresh program opens the file, then dithers it.
one_run() {
    "$app" >"$work/app.log" 2>&1 &
    program=$!
    local main
    main=$(shown Pixmend)
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --delay 30 alt+f o
    local dialog
    dialog=$(xdotool search --sync --onlyvisible --name "^Open" 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool type --delay 2 "$file"
    xdotool key Return
    # The title names the file once it is open.
    xdotool search --sync --onlyvisible --name "^Pixmend : " >/dev/null 2>&1
    sleep 0.3
    xdotool key --delay 30 alt+e m
    dialog=$(shown Monochromatic)
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key alt+d
    sleep 0.2
    "$wait_window" Return "Dithering in progress" 60 | value gone_ms
    sleep 0.2
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
}

times=()
for ((i = 0; i <= runs; i++)); do
    t=$(one_run)
    # The first run warms up.
    ((i == 0)) || times+=("$t")
done
echo "dither_outside runs_ms=$(IFS=,; echo "${times[*]}")"
echo "dither_outside_ms=$(printf '%s\n' "${times[@]}" | median)"

if command -v gm >/dev/null; then
    gm_times=()
    gm1_times=()
    for ((i = 0; i <= runs; i++)); do
        a=$(wall_ms gm convert "$file" -ordered-dither Intensity 8x8 -monochrome "BMP3:$work/d.bmp")
        b=$(wall_ms env OMP_NUM_THREADS=1 gm convert "$file" -ordered-dither Intensity 8x8 \
            -monochrome "BMP3:$work/d.bmp")
        ((i == 0)) && continue
        gm_times+=("$a")
        gm1_times+=("$b")
    done
    echo "gm_dither_ms=$(printf '%s\n' "${gm_times[@]}" | median)"
    echo "gm_dither_one_thread_ms=$(printf '%s\n' "${gm1_times[@]}" | median)"
fi
