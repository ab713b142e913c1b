#!/bin/sh
# Builds and runs Kestova and Pellumo on Debian 12.
#   ./build.sh start [DIR]   install what is missing, build, prepare the working
#                            folder DIR (default ./kestova-data) and start Kestova there
#   ./build.sh test          install what is missing, build and run every test
#   ./build.sh bench         build and run the benchmarks
#   ./build.sh format        clang-format every tracked C++ file in place
#   ./build.sh format-check  fail when a tracked C++ file is not clang-format clean
#   ./build.sh package       build the Debian package build/package/kestova_<version>_amd64.deb
set -eu

ROOT=$(cd "$(dirname "$0")" && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# The Debian packages the build, the programs and the tests need.
PACKAGES=$(cat "$ROOT/debian-packages.txt")

install_packages() {
    missing=""
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}


build() {   # build DIR TYPE [extra cmake options]
    dir=$1; type=$2; shift 2
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS"
}

case "${1:-}" in
start)
    install_packages
    build "$ROOT/build/release" Release -DKESTOVA_TESTS=OFF
    WORK=${2:-$ROOT/kestova-data}
    "$ROOT/build/release/kestova-cli" setup "$WORK" --import
    cd "$WORK"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "The working folder is ready: $WORK"
        echo "No display is available here; on a desktop run: cd '$WORK' && '$ROOT/build/release/kestova'"
        exit 0
    fi
    exec "$ROOT/build/release/kestova"
    ;;
test)
    install_packages
    build "$ROOT/build/test" Debug -DKESTOVA_BENCH=ON
    cd "$ROOT/build/test"
    ctest --output-on-failure -j"$JOBS"
    ;;
bench)
    install_packages
    build "$ROOT/build/bench" Release -DKESTOVA_TESTS=OFF -DKESTOVA_BENCH=ON
    for b in "$ROOT"/build/bench/bench_*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b" --benchmark_min_time=0.2 || exit 1
    done
    for s in "$ROOT"/bench/*.sh; do
        [ -f "$s" ] || continue
        echo "== $(basename "$s")"
        sh "$s" "$ROOT/build/bench" || exit 1
    done
    ;;
format|format-check)
    cd "$ROOT"
    # The C++ files git knows of, new ones not yet committed included.
    files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
    if [ "$1" = format ]; then
        # shellcheck disable=SC2086
        clang-format --style=file -i $files
    else
        # shellcheck disable=SC2086
        clang-format --style=file --dry-run --Werror $files
        echo "clang-format: every C++ file is clean"
    fi
    ;;
package)
    install_packages
    rm -f "$ROOT"/build/package/kestova_*.deb
    build "$ROOT/build/package" Release -DKESTOVA_TESTS=OFF
    cd "$ROOT/build/package"
    cpack -G DEB
    ls "$ROOT"/build/package/kestova_*.deb
    ;;
*)
    echo "usage: $0 start [DIR] | test | bench | format | format-check | package" >&2
    exit 2
    ;;
esac
