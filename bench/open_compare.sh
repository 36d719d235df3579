#!/usr/bin/env bash
# Whole-program figures for one large BMP beside their limits and peers, each
# measured RUNS times in this run, interleaved, and compared median to median:
#   opening it: cat and mapping the file and touching each of its pages (the
#     limits), Pixmend's first open in a fresh process and its re-opens in
#     one process, the whole process (start, open, first paint, exit) beside
#     ImageMagick's whole process decoding and encoding it and decoding it
#     alone;
#   saving it: one write of the bytes, cp, each also followed by a flush to
#     the disk, and Save;
#   full repaints at each view mode and the peak resident memory while the
#     image is shown at every mode, offscreen and on an X server (Xvfb).
#   bench/open_compare.sh [-b BENCHDIR] [-r RUNS] [-n REPAINTS] [-o RESULTS] [FILE]
# BENCHDIR holds pixmend_app_bench and io_limits (build-bench/bench). FILE
# defaults to /tmp/pixmend-bench-8000x6000.bmp and is made when absent; it is
# never kept in the source tree. RESULTS receives "key value" lines for
# bench/report.sh. Commands run with a warm page cache.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-bench/bench
runs=7
repaints=100
out=
while getopts "b:r:n:o:" opt; do
    case $opt in
    b) dir=$OPTARG ;;
    r) runs=$OPTARG ;;
    n) repaints=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,18p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
file=${1:-/tmp/pixmend-bench-8000x6000.bmp}
bench=$dir/pixmend_app_bench
limits=$dir/io_limits
for tool in "$bench" "$limits"; do
    if [ ! -x "$tool" ]; then
        echo "no $tool: build with -DPIXMEND_BENCH=ON first" >&2
        exit 1
    fi
done
if [ ! -f "$file" ]; then
    echo "making $file" >&2
    "$bench" make "$file" 8000 6000
fi

# ImageMagick by its Debian path: a `convert` earlier in PATH may be another
# program. Its default policy caps memory at 256 MiB, which sends a picture
# of this size to a slower disk-backed cache; the policy here lifts the caps.
magick=
for candidate in /usr/bin/convert-im6.q16 /usr/bin/convert-im6 /usr/bin/convert; do
    if [ -x "$candidate" ]; then
        magick=$candidate
        break
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="32GiB"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="disk" value="64GiB"/>
</policymap>
EOF
copy=$work/copy.bmp

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}

# shellcheck source=bench/timing.sh
source bench/timing.sh
# Peak resident memory of a command in kB.
peak_kb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }

magick_decode() { env MAGICK_CONFIGURE_PATH="$work" "$magick" "$file" BMP3:/dev/null; }
magick_null() { env MAGICK_CONFIGURE_PATH="$work" "$magick" "$file" null:; }
magick_capped() { "$magick" "$file" BMP3:/dev/null; }
cp_sync() { cp "$file" "$copy" && sync "$copy"; }
whole_open() { "$bench" open "$file" fit 1; }

cat "$file" >/dev/null  # warm the page cache
bytes=$(stat -c %s "$file")
samples=$work/samples
: >"$samples"
sample() { echo "$1 $2" >>"$samples"; }

# The steps of a round: each figure of ours next to a run of its limit, in
# turn before and after it from round to round, since fresh memory costs
# more or less as the system has just used and freed its own.
limit_touch() { sample touch_limit "$("$limits" touch "$file" | value ms)"; }
open_fit() { sample first_open_fit "$("$bench" open "$file" fit 1 2>/dev/null | grep '^open ' | value first_ms)"; }
open_normal() {
    sample first_open_normal "$("$bench" open "$file" normal 1 2>/dev/null | grep '^open ' | value first_ms)"
}
process_open() { sample process_open_fit "$(wall_ms whole_open)"; }
limit_write() { sample write_limit "$("$limits" write "$file" "$copy" | value ms)"; }
limit_write_sync() { sample write_sync_limit "$("$limits" write "$file" "$copy" sync | value ms)"; }
save() { sample save "$("$bench" save "$file" "$copy" 1 2>/dev/null | grep '^save ' | value median_ms)"; }

echo "timing $runs rounds on $file" >&2
for ((i = 0; i < runs; i++)); do
    sample cat "$(wall_ms cat "$file")"
    if ((i % 2 == 0)); then
        steps=(limit_touch open_fit open_normal process_open limit_write save limit_write_sync)
    else
        steps=(open_normal open_fit limit_touch process_open save limit_write limit_write_sync)
    fi
    for step in "${steps[@]}"; do
        "$step"
    done
    sample cp "$(wall_ms cp "$file" "$copy")"
    sample cp_sync "$(wall_ms cp_sync)"
    if [ -n "$magick" ]; then
        sample magick "$(wall_ms magick_decode)"
        sample magick_null "$(wall_ms magick_null)"
    fi
done
# Re-opens within one process.
"$bench" open "$file" fit "$runs" 2>/dev/null | grep '^open ' >"$work/reopen"
sample reopen_fit "$(value reopen_median_ms <"$work/reopen")"
if [ -n "$magick" ] && [ -x /usr/bin/time ]; then
    sample magick_peak_kb "$(peak_kb env MAGICK_CONFIGURE_PATH="$work" "$magick" "$file" BMP3:/dev/null)"
    sample magick_capped "$(wall_ms magick_capped)"
fi

# Repaints and memory: three processes offscreen, three on Xvfb.
for ((i = 0; i < 3; i++)); do
    "$bench" repaint "$file" "$repaints" 2>/dev/null >"$work/repaint$i"
    sample hwm_offscreen_kb "$(grep '^memory ' "$work/repaint$i" | value hwm_kb)"
    sample show_offscreen "$(grep '^present ' "$work/repaint$i" | value qt_repaint_median_ms)"
    sample copy_offscreen "$(grep '^present ' "$work/repaint$i" | value copy_median_ms)"
    if command -v xvfb-run >/dev/null; then
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 2560x1600x24" \
            "$bench" repaint "$file" 10 2>/dev/null >"$work/xrepaint$i" || true
        sample hwm_x_kb "$(grep '^memory ' "$work/xrepaint$i" | value hwm_kb)"
        sample show_x "$(grep '^present ' "$work/xrepaint$i" | value qt_repaint_median_ms)"
        sample copy_x "$(grep '^present ' "$work/xrepaint$i" | value copy_median_ms)"
    fi
done
for m in normal zoom200 zoom400 shrink50 fit; do
    for ((i = 0; i < 3; i++)); do
        sample "repaint_$m" "$(grep "^repaint mode=$m " "$work/repaint$i" | value median_ms)"
        [ -f "$work/xrepaint$i" ] &&
            sample "xrepaint_$m" "$(grep "^repaint mode=$m " "$work/xrepaint$i" | value median_ms)"
    done
done
sample baseline_kb "$(grep '^memory ' "$work/repaint0" | value baseline_hwm_kb)"

med() { awk -v k="$1" '$1 == k && $2 != "" { print $2 }' "$samples" | median; }
keys=$(awk '{ print $1 }' "$samples" | sort -u)
if [ -n "$out" ]; then
    : >"$out"
    for k in $keys; do echo "$k $(med "$k")" >>"$out"; done
    echo "file_bytes $bytes" >>"$out"
fi

# The verdicts, medians against medians.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else printf "-" }'; }
line() { printf '%-50s %10s %10s %7s  %s\n' "$@"; }
verdict() {  # RATIO GOAL
    awk -v r="$1" -v g="$2" 'BEGIN { if (r == "-") print "-"; else print (r <= g ? "met" : "missed") " (<= " g "x)" }'
}
first=$(med first_open_fit)
echo
echo "File: $file ($bytes bytes), medians of $runs"
line "What" "ours ms" "peer ms" "ratio" "verdict"
line "first open to paint (Fit), fresh process, vs cat" "$first" "$(med cat)" \
    "$(ratio "$first" "$(med cat)")" "$(verdict "$(ratio "$first" "$(med cat)")" 1.5)"
line "  vs mapping the file, touching each page" "$first" "$(med touch_limit)" \
    "$(ratio "$first" "$(med touch_limit)")" ""
line "first open to paint (Normal), fresh process" "$(med first_open_normal)" "$(med cat)" \
    "$(ratio "$(med first_open_normal)" "$(med cat)")" ""
line "re-open to paint (Fit), same process" "$(med reopen_fit)" "$(med cat)" \
    "$(ratio "$(med reopen_fit)" "$(med cat)")" ""
if [ -n "$magick" ]; then
    line "whole process: start, open, paint, exit" "$(med process_open_fit)" "$(med magick)" \
        "$(ratio "$(med process_open_fit)" "$(med magick)")" "peer: ImageMagick decode + encode"
    line "  vs ImageMagick decoding alone (null:)" "$(med process_open_fit)" "$(med magick_null)" \
        "$(ratio "$(med process_open_fit)" "$(med magick_null)")" ""
    line "  ImageMagick decode + encode, Debian policy" "$(med magick_capped)" "" "" "one run"
fi
save=$(med save)
line "Save vs cp" "$save" "$(med cp)" "$(ratio "$save" "$(med cp)")" \
    "$(verdict "$(ratio "$save" "$(med cp)")" 1.3)"
line "Save vs cp followed by sync" "$save" "$(med cp_sync)" "$(ratio "$save" "$(med cp_sync)")" ""
line "Save vs one write of the file" "$save" "$(med write_limit)" \
    "$(ratio "$save" "$(med write_limit)")" ""
line "  one write followed by fsync" "$(med write_sync_limit)" "" "" ""
echo
echo "Full repaint of a 1920 x 1080 view client, median ms, median of 3 processes"
printf '  %-10s %10s %10s\n' mode offscreen Xvfb
for m in normal zoom200 zoom400 shrink50 fit; do
    printf '  %-10s %10s %10s\n' "$m" "$(med "repaint_$m")" "$(med "xrepaint_$m")"
done
for where in offscreen x; do
    [ -z "$(med "show_$where")" ] && continue
    printf '  showing it (%s): Qt paints the client %s ms, of which the copy into its buffer %s ms\n' \
        "$([ $where = x ] && echo Xvfb || echo offscreen)" "$(med "show_$where")" "$(med "copy_$where")"
done
echo
budget=$((bytes / 1024 + 64 * 1024))
for where in offscreen x; do
    hwm=$(med "hwm_${where}_kb")
    [ -z "$hwm" ] && continue
    awk -v h="$hwm" -v g="$budget" -v w="$where" 'BEGIN {
        printf "Peak resident memory at every mode (%s): %.1f MiB against image + 64 MiB = %.1f MiB: %.3fx, %s\n",
            (w == "x" ? "Xvfb" : "offscreen"), h / 1024, g / 1024, h / g, (h <= g ? "met" : "missed") }'
done
if [ -n "$(med magick_peak_kb)" ]; then
    awk -v c="$(med magick_peak_kb)" 'BEGIN { printf "  peer: ImageMagick decode peak resident memory %.1f MiB\n", c / 1024 }'
fi
