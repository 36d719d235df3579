#!/usr/bin/env bash
# Runs the screen reader Orca headless over Pixmend through a keyboard tour
# and prints what it said at each step (tools/orca/orca_tour.py).
#   tools/orca/run_orca.sh [BUILD_DIR]     (default: build)
# Installs what it needs (orca, speech-dispatcher, openbox, Xvfb...). Speech
# goes to speech-dispatcher's dummy module with libao's null driver, so no
# sound device is needed; Orca's debug log holds every utterance.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}

packages=(orca speech-dispatcher openbox xvfb xauth dbus at-spi2-core python3-gi
          gir1.2-atspi-2.0 xdotool cmake)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

if [ ! -x "$build/app/pixmend" ]; then
    cmake -S . -B "$build" -DPIXMEND_TESTS=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" >/dev/null
fi
work=$(mktemp -d)
# ORCA_LOG=FILE keeps Orca's whole debug log there.
cleanup() {
    [ -n "${ORCA_LOG:-}" ] && cp "$work/orca-debug.log" "$ORCA_LOG" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The program as installed, with its help beside it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# A home of its own: speech to the dummy module through libao's null driver.
export HOME="$work/home"
mkdir -p "$HOME/.config/speech-dispatcher" "$HOME/.local/share/orca"
printf 'default_driver=null\n' >"$HOME/.libao"
cat >"$HOME/.config/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "libao"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
export XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
display=
read -r -t 30 display <"$work/display" || true
if [ -z "$display" ]; then
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"

dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    openbox >"$1/openbox.log" 2>&1 &
    exec /usr/bin/python3 "$2" "$3" "$1"
' bash "$work" "$PWD/tools/orca/orca_tour.py" "$work/prefix/bin/pixmend"
