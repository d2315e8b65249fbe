#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time, side by
# side, over a copy of its seed corpus in fuzz/corpus/ (the kept corpus is
# never written). Prints each target's runs and its own tallies.
#
#   scripts/test-fuzz.sh                     30 s per target (what ./test runs)
#   FUZZ_SECONDS=1800 scripts/test-fuzz.sh   a longer run: half an hour each
#
# A finding stops the run with status 1; its input is kept under
# build-fuzz/findings/TARGET/ and replays with build-fuzz/bin/TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"

targets=(fuzz_events fuzz_events_file fuzz_resources)
declare -A corpus=([fuzz_events]=events [fuzz_events_file]=events_file [fuzz_resources]=resources)
declare -A options=([fuzz_events]="" [fuzz_events_file]="-dict=fuzz/events_file.dict" [fuzz_resources]="")

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$build/findings/$target"
  cp "fuzz/corpus/${corpus[$target]}/"* "$work/$target/corpus/"
  # shellcheck disable=SC2086  # the options are words
  "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target/" ${options[$target]} \
    "$work/$target/corpus" >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$work/$target/log"
  if wait "${pids[$i]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    kept="$(find "$work/$target/corpus" -type f | wc -l)"
    echo "$target: ${runs:-?} runs in ${seconds}s, corpus $kept inputs, no finding"
    # The target's own tallies (events checked, largest allocation, ...).
    sed -n "s/^$target: /  /p" "$log"
  else
    failed=1
    echo "$target: FINDING (log below); inputs kept in $build/findings/$target/"
    tail -n 60 "$log"
  fi
done
exit "$failed"
