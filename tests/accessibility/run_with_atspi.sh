#!/usr/bin/env bash
# Runs COMMAND... on a private X server (Xvfb), D-Bus session and
# accessibility bus, with the window manager openbox when the first argument
# is --openbox (PIXMEND_TEST_WM tells COMMAND which). Exits 77 (skipped) only
# when no X server can be started or the window manager is not installed.
# usage: run_with_atspi.sh [--openbox] COMMAND...
set -u

wm=
if [ "${1:-}" = --openbox ]; then
    wm=openbox
    shift
fi
if [ -n "$wm" ] && ! command -v "$wm" >/dev/null; then
    echo "skipped: no $wm"
    exit 77
fi
. "$(dirname "$0")/../xvfb.sh"
work=$(mktemp -d)
wm_pid=
xvfb=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work" 1280x1024x24
export XDG_RUNTIME_DIR="$work"
export PIXMEND_TEST_WM="$wm"
if [ -n "$wm" ]; then
    # A configuration of its own: the user's could change focus or placing.
    HOME="$work" "$wm" --sm-disable >"$work/wm.log" 2>&1 &
    wm_pid=$!
    # The window manager is there once it names itself on the root window.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        echo "FAIL: $wm did not start"
        cat "$work/wm.log"
        exit 1
    fi
fi
dbus-run-session -- bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & exec "$@"' \
    bash "$@"
status=$?
if [ "$status" -ne 0 ]; then
    if kill -0 "$xvfb" 2>/dev/null; then
        echo "the X server $DISPLAY is still running"
    else
        echo "the X server $DISPLAY has ended"
    fi
    ls -la /tmp/.X11-unix/ "/tmp/.X${DISPLAY#:}-lock" 2>&1
    cat "$work/xvfb.log"
    [ -n "$wm" ] && cat "$work/wm.log"
fi
exit "$status"
