#!/usr/bin/env bash
# Clipboard figures for one 4000 x 3000 24-bit BMP: Copy DIB and Paste in
# the real program, then `xclip -o -t image/bmp` receiving the copied image
# from it on an X server, beside `cat` of the same number of bytes.
#   bench/clipboard_compare.sh [-b BENCH] [-r RUNS] [FILE]
# FILE defaults to /tmp/pixmend-bench-4000x3000.bmp and is made when absent.
# Runs under xvfb-run when no X display is set.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=build-bench/bench/pixmend_app_bench
runs=7
while getopts "b:r:" opt; do
    case $opt in
    b) bench=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) sed -n '2,7p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-4000x3000.bmp}

if [ ! -x "$bench" ]; then
    echo "no $bench: build with -DPIXMEND_BENCH=ON first" >&2
    exit 1
fi
[ -f "$file" ] || "$bench" make "$file" 4000 3000
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a "$0" -b "$bench" -r "$runs" "$file"
fi

bytes=$(stat -c %s "$file")
cat "$file" >/dev/null  # warm the page cache
times=()
for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    cat "$file" >/dev/null
    t1=$(date +%s%N)
    times+=("$(( (t1 - t0) / 1000 ))")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v bytes="$bytes" '
    { v[NR] = $1 / 1000.0 }
    END { printf "cat bytes=%d n=%d min_ms=%.3f median_ms=%.3f\n", bytes, NR, v[1],
          (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
QT_QPA_PLATFORM=xcb "$bench" clipboard "$file" "$runs"
