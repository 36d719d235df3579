#!/usr/bin/env bash
# Starts PROGRAM on a private X server of DEPTH bits per pixel and checks what
# happens: "refused" wants exit code 1 and a message on the error output
# before any window shows; "shown" wants the main window on the screen.
# Exits 77 (skipped) only when no such X server can be started.
# usage: run_at_depth.sh DEPTH refused|shown PROGRAM
set -u
depth=$1
want=$2
program=$3

. "$(dirname "$0")/../xvfb.sh"
work=$(mktemp -d)
pid=
xvfb=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work" "1024x768x$depth"
export XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM

# The main window is shown once a viewable X window has its title.
main_window_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Pixmend":.*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}

cd "$work"
case "$want" in
refused)
    timeout 30 "$program" >"$work/out" 2>"$work/err"
    status=$?
    cat "$work/err"
    if [ "$status" -ne 1 ]; then
        echo "FAIL: exit code $status, not 1"
        exit 1
    fi
    if ! grep -q "cannot show its windows on the display $DISPLAY:" "$work/err" ||
        ! grep -q "($depth bits per pixel)" "$work/err"; then
        echo "FAIL: no refusal naming the display and its depth on the error output"
        exit 1
    fi
    ;;
shown)
    "$program" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 200); do
        main_window_shown && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! main_window_shown; then
        cat "$work/err"
        echo "FAIL: the main window did not show at $depth bits per pixel"
        exit 1
    fi
    ;;
*)
    echo "usage: $0 DEPTH refused|shown PROGRAM" >&2
    exit 2
    ;;
esac
echo "passed"
