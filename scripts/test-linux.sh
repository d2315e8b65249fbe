#!/usr/bin/env bash
# The Linux build (preset default, warnings as errors) and all of its CTest
# suites: GoogleTest, QTest on the offscreen platform, the real window under
# Xvfb, the install layout.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
