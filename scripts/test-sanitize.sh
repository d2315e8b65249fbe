#!/usr/bin/env bash
# Builds everything of the Linux build with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset sanitize: g++, -fno-sanitize-recover=all)
# and runs its test suites: the first error of either kind fails the test.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="$(nproc)"

cmake --preset sanitize -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
