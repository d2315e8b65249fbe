#!/usr/bin/env bash
# The real program in a real X11 window: starts its own Xvfb on a free
# display, runs the viewer there, checks the caption, the client size and the
# first frame against hypercube-render's, closes it with a real click on
# "Cerrar", and stops Xvfb again.
# Usage: xvfb_window_test.sh HYPERCUBE HYPERCUBE_RENDER
set -euo pipefail
program=$1
render=$2
caption="Talvendo: Orvix - Hipercubo tetradimensional"

work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
  [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Xvfb chooses a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"
echo "Xvfb on $DISPLAY"

# Under AddressSanitizer, libxkbcommon-x11 strndup()s a keymap name that is not
# NUL-terminated within its buffer, which strict string checks report as an
# overflow in that library; our own code keeps every other check.
# The leak check skips the desktop libraries of the one suppression file.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")/../.." && pwd)/scripts/lsan-suppressions.txt" \
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$program" >"$work/viewer.log" 2>&1 &
viewer_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${caption}\$" | head -n1) ||
  fail "no window captioned \"$caption\" appeared; viewer said: $(cat "$work/viewer.log")"
echo "window $window"

name=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[[ "$name" == "$caption" ]] || fail "caption is \"$name\""

# The program's icon, a 32 x 32 image, is the window's icon.
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window carries no 32 x 32 icon"

eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$WIDTH" == 794 && "$HEIGHT" == 548 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 794x548"

"$render" --png "$work/expected.png" || fail "hypercube-render failed"
# The first paint may still be on its way: look again for a while.
differing=unknown
for _ in $(seq 50); do
  import -window root -crop "400x400+$((X + 150))+$((Y + 70))" +repage "$work/shown.png"
  differing=$(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
  [[ "$differing" == 0 ]] && break
  sleep 0.2
done
[[ "$differing" == 0 ]] || fail "the window's frame differs from hypercube-render's in $differing pixels"
echo "first frame: 0 differing pixels"

# A real click on "Ambos" (dialog units (20, 75), 50 x 14: client pixels
# (30, 122), 75 x 23) draws a frame outside any paint; it must reach the screen.
printf 'click 1009\n' >"$work/ambos.events"
"$render" --events "$work/ambos.events" --png "$work/ambos.png" || fail "hypercube-render failed"
xdotool mousemove --sync $((X + 67)) $((Y + 133)) click 1
differing=unknown
for _ in $(seq 50); do
  import -window root -crop "400x400+$((X + 150))+$((Y + 70))" +repage "$work/shown.png"
  differing=$(compare -metric AE "$work/shown.png" "$work/ambos.png" null: 2>&1 || true)
  [[ "$differing" == 0 ]] && break
  sleep 0.2
done
[[ "$differing" == 0 ]] || fail "after \"Ambos\" the frame differs from hypercube-render's in $differing pixels"
echo "frame after \"Ambos\": 0 differing pixels"

# "Cerrar" lies at dialog units (472, 311), 50 x 14: client pixels (708, 505), 75 x 23.
xdotool mousemove --sync $((X + 745)) $((Y + 516)) click 1
for _ in $(seq 100); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$viewer_pid" 2>/dev/null; then fail "the viewer did not close on \"Cerrar\""; fi
status=0
wait "$viewer_pid" || status=$?
viewer_pid=""
[[ "$status" == 0 ]] || fail "the viewer ended with status $status: $(cat "$work/viewer.log")"
echo "closed by \"Cerrar\", exit status 0"
echo "PASS"
