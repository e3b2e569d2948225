#!/bin/sh
# Sets up, builds against Qt 6 and runs every test. Tests need no display.
# With --qt5, builds into build-qt5 against Qt 5.15 and runs the same
# tests there. With --sanitize, builds into build-sanitize with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them there.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build
flags="-DCMAKE_BUILD_TYPE=Release -DQUILLET_QT_MAJOR=6"
case "${1:-}" in
--qt5)
    build=build-qt5
    flags="-DCMAKE_BUILD_TYPE=Release -DQUILLET_QT_MAJOR=5"
    ;;
--sanitize)
    build=build-sanitize
    flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_QT_MAJOR=6 -DQUILLET_SANITIZE=ON"
    # Qt's own libraries are not instrumented; a found fault ends the test.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    ;;
esac
cmake -S . -B "$build" $flags >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure
