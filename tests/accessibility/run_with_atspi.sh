#!/usr/bin/env bash
# Runs COMMAND... on a private X server (Xvfb), D-Bus session and
# accessibility bus. Exits 77 (skipped) only when no X server can be started.
set -u

if ! command -v Xvfb >/dev/null; then
    echo "skipped: no Xvfb"
    exit 77
fi
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/display"
# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
dbus-run-session -- bash -c '/usr/libexec/at-spi-bus-launcher --launch-immediately & exec "$@"' \
    bash "$@"
