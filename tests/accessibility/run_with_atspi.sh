#!/usr/bin/env bash
# Runs COMMAND... on a private X server (Xvfb), D-Bus session and
# accessibility bus; with PIXMEND_WM set, under that window manager too.
# Exits 77 (skipped) only when no X server or window manager can be started.
set -u

if ! command -v Xvfb >/dev/null; then
    echo "skipped: no Xvfb"
    exit 77
fi
if [ -n "${PIXMEND_WM:-}" ] && ! command -v "$PIXMEND_WM" >/dev/null; then
    echo "skipped: no $PIXMEND_WM"
    exit 77
fi
work=$(mktemp -d)
wm=
trap 'kill $wm "$xvfb" 2>/dev/null; wait $wm "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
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
if [ -n "${PIXMEND_WM:-}" ]; then
    "$PIXMEND_WM" >"$work/wm.log" 2>&1 &
    wm=$!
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
fi
exit "$status"
