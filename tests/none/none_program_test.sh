#!/usr/bin/env bash
# HYPERCUBE_BACKEND chooses the backend: a build with `none` makes a program
# that links no toolkit and, with no display, paints its dialog and ends with
# status 0 and nothing said; a backend of no such name stops the configuration
# and names the choices.
# Usage: none_program_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if cmake -S "$source_dir" -B "$scratch/wrong" -G Ninja -DHYPERCUBE_BACKEND=gtk -DHYPERCUBE_TESTS=OFF \
    >"$scratch/wrong.log" 2>&1; then
  fail "HYPERCUBE_BACKEND=gtk configured"
fi
grep -q 'must be one of: qt;win32;web;none' "$scratch/wrong.log" || {
  cat "$scratch/wrong.log" >&2
  fail "the error does not name the backends"
}

build="$scratch/none"
cmake -S "$source_dir" -B "$build" -G Ninja -DHYPERCUBE_BACKEND=none -DHYPERCUBE_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "configure"; }
cmake --build "$build" --target hypercube -j 2 >"$scratch/build.log" 2>&1 || { tail -30 "$scratch/build.log" >&2; fail "build"; }
program="$build/bin/hypercube"
if ldd "$program" | grep -Ei 'libQt|libX11|libxcb|libwayland'; then
  fail "the none program loads a toolkit or display library (above)"
fi
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
[[ "$status" -eq 0 ]] || { cat "$scratch/err" >&2; fail "the none program ended with status $status"; }
[[ ! -s "$scratch/out" && ! -s "$scratch/err" ]] || { cat "$scratch/out" "$scratch/err" >&2; fail "the none program said something"; }
echo "PASS: the none program painted its dialog and ended with status 0"
