#!/usr/bin/env bash
# One state and one frame on every platform: builds hypercube-render and
# hypercube-render-batch for Linux, for Windows (run under Wine) and for
# Node.js (WebAssembly), replays the scenario files and 1000 random event
# streams on each, and compares the --state files, the PNGs, the SVGs and the
# links byte for byte, also of replays that start from a state (--start).
# Only the Linux build writes animations (--gif); the others must refuse it.
# Exits non-zero on any difference or on a platform that did not build.
#
# Environment: BUILD_LINUX (default build), BUILD_WINDOWS (default
# build-windows), BUILD_WEB (default build-web), STREAMS (default 1000),
# STREAM_SEED (default 1218), JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-4}"
linux_build="$(realpath -m "${BUILD_LINUX:-build}")"
win_build="$(realpath -m "${BUILD_WINDOWS:-build-windows}")"
web_build="$(realpath -m "${BUILD_WEB:-build-web}")"
streams="${STREAMS:-1000}"
seed="${STREAM_SEED:-1218}"
programs=(hypercube-render hypercube-render-batch)

echo "-- builds"
[[ -f "$linux_build/build.ninja" ]] || cmake --preset default -B "$linux_build" >/dev/null
cmake --build "$linux_build" -j "$jobs" --target "${programs[@]}"
[[ -f "$win_build/build.ninja" ]] || cmake --preset windows -B "$win_build" >/dev/null
cmake --build "$win_build" -j "$jobs" --target "${programs[@]}"
[[ -f "$web_build/build.ninja" ]] || cmake --preset web -B "$web_build" >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build "$web_build" -j "$jobs" --target "${programs[@]}"

export WINEPREFIX="$win_build/wineprefix" WINEDEBUG=-all WINEARCH=win32
unset DISPLAY  # console programs: no window, no display wanted
# Runs program $1 of platform $2 with the remaining arguments.
run() {
  local program="$1" platform="$2"
  shift 2
  case "$platform" in
    linux) "$linux_build/bin/$program" "$@" ;;
    windows) wine "$win_build/bin/$program.exe" "$@" ;;
    node) node --no-experimental-fetch "$web_build/bin/$program.js" "$@" ;;
  esac
}
platforms=(linux windows node)

scratch="$(mktemp -d)"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

status=0
# Compares every file of the first platform's folder with the others'.
compare() {
  local what="$1" count="$2" differing=0 file
  for platform in "${platforms[@]:1}"; do
    local missing
    missing="$(comm -3 <(cd "$scratch/$what/linux" && ls) <(cd "$scratch/$what/$platform" && ls) | head -5)"
    if [[ -n "$missing" ]]; then
      echo "$what: linux and $platform wrote different files: $missing" >&2
      status=1
    fi
    for file in "$scratch/$what/linux"/*; do
      if ! cmp -s "$file" "$scratch/$what/$platform/$(basename "$file")"; then
        differing=$((differing + 1))
        [[ "$differing" -le 10 ]] && echo "$what: $(basename "$file") differs on $platform" >&2
      fi
    done
  done
  if [[ "$differing" -gt 0 ]]; then
    status=1
  fi
  echo "-- $what: $count replays, $(ls "$scratch/$what/linux" | wc -l) files each on ${platforms[*]}," \
       "$differing differing"
}

echo "-- the scenario files through hypercube-render"
scenarios=("$root"/tests/golden/*.events "$root"/tests/wine/scenarios/*.events)
# The three platforms at once, each in a process of its own.
pids=()
for platform in "${platforms[@]}"; do
  mkdir -p "$scratch/scenarios/$platform"
  (
    for events in "${scenarios[@]}"; do
      name="$(basename "$(dirname "$events")")-$(basename "$events" .events)"
      run hypercube-render "$platform" --events "$events" \
        --state "$scratch/scenarios/$platform/$name.json" --png "$scratch/scenarios/$platform/$name.png"
    done
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || { echo "a scenario run failed" >&2; status=1; }; done
compare scenarios "${#scenarios[@]}"

echo "-- $streams random event streams (seed $seed)"
mkdir -p "$scratch/events"
python3 "$root/tests/platforms/make_streams.py" "$scratch/events" "$streams" "$seed"
ls "$scratch/events"/*.events >"$scratch/list"
echo "   $(grep -hvc '^#' "$scratch/events"/*.events | awk '{s += $1} END {print s}') events in all"
split -n "l/$jobs" -d "$scratch/list" "$scratch/shard."
for platform in "${platforms[@]}"; do
  mkdir -p "$scratch/streams/$platform"
  pids=()
  for shard in "$scratch"/shard.*; do
    run hypercube-render-batch "$platform" "$shard" "$scratch/streams/$platform" >/dev/null &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || { echo "a $platform batch failed" >&2; status=1; }; done
done
compare streams "$streams"

# The batch is the renderer's own replay; a few streams through the renderer
# itself show that its command line writes the same bytes too.
pids=()
for platform in "${platforms[@]}"; do
  mkdir -p "$scratch/renderer/$platform"
  (
    for events in $(head -n 10 "$scratch/list"); do
      name="$(basename "$events" .events)"
      run hypercube-render "$platform" --events "$events" \
        --state "$scratch/renderer/$platform/$name.json" --png "$scratch/renderer/$platform/$name.png" \
        --svg "$scratch/renderer/$platform/$name.svg" --link "$scratch/renderer/$platform/$name.link"
      for kind in json png svg link; do
        if ! cmp -s "$scratch/renderer/$platform/$name.$kind" "$scratch/streams/$platform/$name.$kind"; then
          echo "hypercube-render and the batch differ on $platform for $name.$kind" >&2
          exit 1
        fi
      done
      # The next stream, from the state this one ended in (the same Linux file
      # for every platform).
      next="$(grep -A1 -x "$events" "$scratch/list" | tail -n 1)"
      run hypercube-render "$platform" --start "$scratch/streams/linux/$name.json" --events "$next" \
        --state "$scratch/renderer/$platform/$name-then.json" --png "$scratch/renderer/$platform/$name-then.png" \
        --svg "$scratch/renderer/$platform/$name-then.svg" --link "$scratch/renderer/$platform/$name-then.link"
    done
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
compare renderer 10

echo "-- --gif on the builds without giflib"
for platform in windows node; do
  set +e
  run hypercube-render "$platform" --gif "$scratch/refused.gif" >/dev/null 2>"$scratch/refused.err"
  code=$?
  set -e
  if [[ "$code" -ne 2 || -e "$scratch/refused.gif" ]] || ! grep -q "no GIF encoder" "$scratch/refused.err"; then
    echo "$platform: --gif was not refused with exit status 2 (status $code)" >&2
    status=1
  fi
done

exit "$status"
