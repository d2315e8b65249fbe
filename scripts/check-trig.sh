#!/usr/bin/env bash
# The long check of our sine and cosine against MPFR (a few minutes): every
# whole degree in -2^24..2^24, the 2^20 lowest and highest 32-bit degrees, and
# 10^7 random doubles of magnitude below 2^26; with --host, also every 32-bit
# whole degree where the host's sin or cos differs from the correctly rounded
# value. ./test runs the short form (tests/trig). Exits non-zero on a mismatch.
#
# Environment: BUILD_LINUX (default build), TRIG_THREADS (default 4),
# TRIG_SEED (default 20261218).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${BUILD_LINUX:-build}")"
threads="${TRIG_THREADS:-4}"
seed="${TRIG_SEED:-20261218}"

[[ -f "$build/build.ninja" ]] || cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j 4 --target trig-long-check
check="$build/bin/trig-long-check"

"$check" --threads "$threads" --seed "$seed" \
  --degrees $((1 << 24)) --extreme $((1 << 20)) --random 10000000
if [[ "${1:-}" == "--host" ]]; then
  "$check" --threads "$threads" --host-degrees -2147483648 2147483647
fi
