#!/usr/bin/env bash
# The builds a user or a packager makes, none through a preset and none with
# warnings as errors:
#   - the program alone, with no test packages at hand (what ./run builds);
#   - the whole tree, tests included, as Release with Debian's dpkg-buildflags
#     (hardening and _FORTIFY_SOURCE included), which must compile cleanly.
# Build folders: build-user/ and build-packager/ (BUILDS_DIR moves them).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
builds="$(realpath -m "${BUILDS_DIR:-$root}")"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "-- the program alone, no preset, the test packages out of reach"
user="$builds/build-user"
cmake -S . -B "$user" -G Ninja -DHYPERCUBE_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null ||
  fail "the program alone does not configure without the test packages"
cmake --build "$user" -j "$jobs" --target hypercube hypercube-render >/dev/null ||
  fail "the program alone does not build"
[[ -x "$user/bin/hypercube" && -x "$user/bin/hypercube-render" ]] || fail "no hypercube or hypercube-render in $user/bin"

echo "-- the whole tree as Release with dpkg-buildflags"
packager="$builds/build-packager"
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; debhelper hands them over with the compiler flags.
# Given on the command line, so that a build folder of an earlier run follows.
cmake -S . -B "$packager" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null ||
  fail "the Release configuration with dpkg-buildflags does not configure"
cmake --build "$packager" -j "$jobs" >"$packager/build.log" 2>&1 || {
  grep -B2 -A8 'error' "$packager/build.log" | head -n 60 >&2
  fail "the Release build with dpkg-buildflags stops on an error (log: $packager/build.log)"
}
grep -q -- '-D_FORTIFY_SOURCE=2' "$packager/compile_commands.json" ||
  fail "the packager's build did not see dpkg-buildflags' hardening"
echo "PASS"
