#!/usr/bin/env bash
# The Windows build and its tests under Wine: cross-builds the windows preset
# (hypercube.exe, the GDI surface tests, the driver), renders the reference
# frames of every scenario with the Linux hypercube-render, starts an Xvfb of
# its own (Xvfb picks the display), runs the tests under Wine, and stops Xvfb again.
# Exits non-zero on any failure.
#
# Environment: BUILD_WINDOWS (default build-windows), BUILD_LINUX (default
# build, where hypercube-render is built when missing), JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
win_build="$(realpath -m "${BUILD_WINDOWS:-build-windows}")"
linux_build="$(realpath -m "${BUILD_LINUX:-build}")"

echo "-- cross build: $win_build"
cmake --preset windows -B "$win_build" >/dev/null
cmake --build "$win_build" -j "$jobs"
bin="$win_build/bin"
exe="$bin/hypercube.exe"

# Only Windows' own DLLs may be imported.
imports="$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)"
for dll in $imports; do
  case "$dll" in
    kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll|comctl32.dll) ;;
    *) echo "hypercube.exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
  esac
done
echo "-- hypercube.exe: $(stat -c %s "$exe") bytes, imports: $(echo $imports)"
echo "-- who includes whom, in this build"
/usr/bin/python3 tests/layers/include_rules.py . "$win_build"

# Reference frames from the Linux renderer, as binary PPM for the driver.
render="$linux_build/bin/hypercube-render"
if [[ ! -x "$render" ]]; then
  [[ -f "$linux_build/build.ninja" ]] || cmake --preset default -B "$linux_build" >/dev/null
  cmake --build "$linux_build" -j "$jobs" --target hypercube-render
fi
scenarios="$root/tests/wine/scenarios"
refs="$win_build/wine-refs"
scratch="$win_build/wine-out"
rm -rf "$refs" "$scratch"
mkdir -p "$refs" "$scratch"
for events in "$scenarios"/*.events; do
  name="$(basename "$events" .events)"
  "$render" --events "$events" --png "$refs/$name.png"
  /usr/bin/convert "$refs/$name.png" -depth 8 "ppm:$refs/$name.ppm"
done
# The frame after each key step: the events of every step so far.
: >"$scratch/keys.events"
step=0
while IFS='|' read -r keys focus events; do
  [[ "$keys" =~ ^[[:space:]]*(#|$) ]] && continue
  step=$((step + 1))
  tr ';' '\n' <<<"$events" | sed 's/^ *//' | grep -v '^$' >>"$scratch/keys.events" || true
  "$render" --events "$scratch/keys.events" --png "$refs/keys-$step.png"
  /usr/bin/convert "$refs/keys-$step.png" -depth 8 "ppm:$refs/keys-$step.ppm"
done <"$root/tests/fixtures/key_steps.txt"
# And after each input step that Win32 plays: not those marked "-" in their
# last field.
: >"$scratch/input.events"
line=0
while IFS='|' read -r actions focus events win32; do
  line=$((line + 1))
  [[ "$actions" =~ ^[[:space:]]*(#|$) ]] && continue
  [[ "$win32" =~ ^[[:space:]]*- ]] && continue
  tr ';' '\n' <<<"$events" | sed 's/^ *//' | grep -v '^$' >>"$scratch/input.events" || true
  "$render" --events "$scratch/input.events" --png "$refs/input-$line.png"
  /usr/bin/convert "$refs/input-$line.png" -depth 8 "ppm:$refs/input-$line.ppm"
done <"$root/tests/fixtures/input_steps.txt"

. "$root/scripts/display-and-wine.sh"
wine_environment "$win_build"
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$scratch"
echo "-- Xvfb on $DISPLAY"
wine_prefix

status=0
echo "-- GDI surface against the software canvas"
wine "$bin/gdi-surface-tests.exe" || status=1
echo "-- the Win32 backend in process"
wine "$bin/win32-backend-tests.exe" || status=1
echo "-- hypercube.exe driven through its window"
wine "$bin/hypercube-driver.exe" \
  --exe "$(winpath "$exe")" --probe "$(winpath "$bin/menu_probe.dll")" \
  --scenarios "$(winpath "$scenarios")" --refs "$(winpath "$refs")" \
  --scratch "$(winpath "$scratch")" --instructions "$(winpath "$root/tests/fixtures/instructions.txt")" \
  --xdotool "$(winpath "$(command -v xdotool)")" || status=1

if [[ "$status" -eq 0 ]]; then
  echo "-- timings under Wine (for the record)"
  wine "$bin/hypercube-wine-timing.exe" --exe "$(winpath "$exe")" --refs "$(winpath "$refs")" --runs 3 || true
fi
exit "$status"
