# Sourced by the test scripts that need a private X server.
#
# start_xvfb WORK SCREEN: starts Xvfb on a free display with a screen of
# SCREEN (as 1280x1024x24), keeping its log in the folder WORK; exports
# DISPLAY and sets xvfb to its process id. Exits 77 (skipped) when Xvfb is
# missing or does not start.
start_xvfb() {
    local work=$1 screen=$2 display=
    if ! command -v Xvfb >/dev/null; then
        echo "skipped: no Xvfb"
        exit 77
    fi
    mkfifo "$work/display"
    # Xvfb picks a free display and writes its number once it takes clients.
    # It must not reset when its last client leaves (a brief connection such
    # as the accessibility bus launcher's): a client connecting during a
    # reset is refused.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb=$!
    read -r -t 30 display <"$work/display" || true
    if [ -z "$display" ]; then
        echo "skipped: Xvfb did not start with a screen of $screen"
        cat "$work/xvfb.log"
        exit 77
    fi
    export DISPLAY=":$display"
}
