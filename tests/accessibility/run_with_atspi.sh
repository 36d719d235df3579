#!/usr/bin/env bash
# Runs COMMAND... on a private X server (Xvfb), D-Bus session and
# accessibility bus, with the window manager openbox when the first argument
# is --openbox (PIXMEND_TEST_WM tells COMMAND which). Exits 77 (skipped) only
# when no X server, or no asked-for window manager, can be started.
# usage: run_with_atspi.sh [--openbox] COMMAND...
set -u

wm=
if [ "${1:-}" = --openbox ]; then
    wm=openbox
    shift
fi
if ! command -v Xvfb >/dev/null; then
    echo "skipped: no Xvfb"
    exit 77
fi
if [ -n "$wm" ] && ! command -v "$wm" >/dev/null; then
    echo "skipped: no $wm"
    exit 77
fi
work=$(mktemp -d)
wm_pid=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/display"
# Xvfb picks a free display and writes its number once it takes clients. It
# must not reset when its last client leaves (the bus launcher's brief
# connection): a client connecting during a reset is refused.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
display=
read -r -t 30 display <"$work/display" || true
if [ -z "$display" ]; then
    echo "skipped: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 77
fi
export DISPLAY=":$display"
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
        echo "skipped: $wm did not start"
        cat "$work/wm.log"
        exit 77
    fi
fi
dbus-run-session -- bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & exec "$@"' \
    bash "$@"
status=$?
if [ "$status" -ne 0 ]; then
    if kill -0 "$xvfb" 2>/dev/null; then
        echo "the X server :$display is still running"
    else
        echo "the X server :$display has ended"
    fi
    ls -la /tmp/.X11-unix/ "/tmp/.X$display-lock" 2>&1
    cat "$work/xvfb.log"
    [ -n "$wm" ] && cat "$work/wm.log"
fi
exit "$status"
