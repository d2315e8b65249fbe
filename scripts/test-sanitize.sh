#!/usr/bin/env bash
# Builds everything of the Linux build with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset sanitize: g++, -fno-sanitize-recover=all)
# and runs its test suites: the first error of either kind fails the test.
#
# Left out here: qt_shell_tests, the QTest suite of the Qt shell. Built
# without optimisation and with the sanitizers it needs about four minutes,
# and its hostile-message case replays some 70,000 messages through
# hypercube-render under a 60 s limit that the sanitized build cannot meet.
# The real Qt program still runs here, in its Xvfb window test.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="${JOBS:-$(nproc)}"

cmake --preset sanitize -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt}"
ctest --test-dir "$build" -j "$jobs" --output-on-failure -E '^qt_shell_tests$'
