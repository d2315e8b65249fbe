#!/usr/bin/env bash
# CMake on a scratch copy of the tree with one part taken away: the
# configuration stops and names the part, for a top-level part, a backend and
# a test folder alike; the whole copy configures.
# Usage: parts_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"
mkdir -p "$work/tree"
(cd "$source_dir" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$work/tree"
configure() {
  rm -rf "$work/build"
  cmake -S "$work/tree" -B "$work/build" -G Ninja >"$work/out" 2>&1
}
configure || fail "the whole copy does not configure: $(tail -n 20 "$work/out")"
for part in tools platform/qt tests/core; do
  mv "$work/tree/$part/CMakeLists.txt" "$work/tree/$part/CMakeLists.txt.away"
  if configure; then fail "with $part/ missing the configuration went on"; fi
  grep -q "The part $part/ is missing" "$work/out" || fail "with $part/ missing CMake said: $(grep -A3 'CMake Error' "$work/out" | head -n 8)"
  mv "$work/tree/$part/CMakeLists.txt.away" "$work/tree/$part/CMakeLists.txt"
done
echo PASS
