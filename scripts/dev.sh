#!/usr/bin/env bash
# Set-up, build, test and run on a Debian machine.
#   scripts/dev.sh run    install what is needed, build, start Pixmend
#   scripts/dev.sh test   install what is needed, build twice (plain, and with clang,
#                         AddressSanitizer + UndefinedBehaviorSanitizer), run the tests
#   scripts/dev.sh bench  build the benchmarks and run them
# Safe to run again: packages already present are not installed twice.
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev)
# The clipboard tests run xclip on Xvfb; the accessibility test reads the
# program through AT-SPI on Xvfb, bare and under openbox, inside a private
# D-Bus session, from the system's Python. The sanitizer build uses clang, with the runtimes of its
# sanitizers and of libFuzzer, which makes the fuzz targets there.
test_packages=(libgtest-dev libgmock-dev libpng-dev xvfb xauth xclip dbus at-spi2-core
               python3-gi gir1.2-atspi-2.0 openbox clang libclang-rt-dev)
run_packages=(xvfb xauth)
bench_packages=(libbenchmark-dev imagemagick graphicsmagick time util-linux xvfb xauth xclip)

install_packages() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
run)
    install_packages "${build_packages[@]}" "${run_packages[@]}"
    build build -DPIXMEND_TESTS=OFF
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: starting Pixmend under Xvfb."
        exec xvfb-run -a build/app/pixmend
    fi
    exec build/app/pixmend
    ;;
test)
    install_packages "${build_packages[@]}" "${test_packages[@]}"
    export QT_QPA_PLATFORM=offscreen
    export XDG_CONFIG_HOME="$(mktemp -d)"
    build build
    (cd build && ctest --output-on-failure -j "$jobs")
    # clang's UndefinedBehaviorSanitizer also checks conversions between class
    # pointers (alignment, dynamic type), which gcc's leaves out.
    # A folder configured with another compiler would drop its options when
    # CMake wipes its cache for the switch: start it afresh instead.
    if [ -f build-asan/CMakeCache.txt ] &&
        ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
        rm -rf build-asan
    fi
    build build-asan -DPIXMEND_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd build-asan && ctest --output-on-failure -j "$jobs")
    ;;
bench)
    install_packages "${build_packages[@]}" "${bench_packages[@]}"
    # The build type of the program users build (the default, RelWithDebInfo:
    # -O2), so that the figures are those of the program they run.
    build build-bench -DPIXMEND_BENCH=ON -DPIXMEND_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # The closing table: the graphics calls and the whole program against
    # their limits and peers (arguments after `bench` go to bench/report.sh).
    bench/report.sh -b build-bench/bench "${@:2}"
    bench/size_compare.sh -b build-bench/bench/pixmend_app_bench
    # The colour operations against GraphicsMagick on one core.
    bench/ops_compare.sh -b build-bench/bench/pixmend_app_bench
    # Copy DIB and Paste, and xclip receiving the copy on an X server.
    bench/clipboard_compare.sh -b build-bench/bench/pixmend_app_bench
    ;;
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
