#!/usr/bin/env bash
# The real program in a real X11 window: starts its own Xvfb on a free
# display, runs the viewer there, checks the caption, the client size and the
# first frame against hypercube-render's, closes it with a real click on
# "Cerrar", and stops Xvfb again.
# With a window manager (openbox) it also checks the window types and the
# buttons the boxes ask it for (a caption and a close button only), works
# the dialog with real keys (tests/fixtures/key_steps.txt) and the wheel, and
# the one-line errors of a display that cannot be opened.
# A second run plays tests/fixtures/input_steps.txt (keys, the wheel, the
# pointer, input taken by a menu or a box mid-gesture) as real X input.
# Usage: xvfb_window_test.sh HYPERCUBE HYPERCUBE_RENDER KEY_STEPS INPUT_STEPS
set -euo pipefail
program=$1
render=$2
key_steps=$3
input_steps=$4
caption="Talvendo: Orvix - Hipercubo tetradimensional"

. "$(dirname "$0")/../../scripts/display-and-wine.sh"
work=$(mktemp -d)
viewer_pid=""
wm_pid=""
cleanup() {
  [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_xvfb "$work" 1024x768x24 || fail "no X display"
echo "Xvfb on $DISPLAY"

# A display that cannot be opened: one line that says so, exit status 1, no abort.
for case in "unset|env -u DISPLAY -u WAYLAND_DISPLAY" "unreachable|env DISPLAY=:9999" \
            "missing plugin|env QT_QPA_PLATFORM=nosuchplugin"; do
  name=${case%%|*}
  status=0
  ${case#*|} XDG_RUNTIME_DIR="$work" "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
  [[ "$status" == 1 ]] || fail "display $name: exit status $status, not 1: $(cat "$work/nodisplay.err")"
  [[ $(wc -l <"$work/nodisplay.err") == 1 && ! -s "$work/nodisplay.out" ]] ||
    fail "display $name: not one line: $(cat "$work/nodisplay.err")"
  grep -q '^hypercube: ' "$work/nodisplay.err" || fail "display $name: $(cat "$work/nodisplay.err")"
  echo "display $name: $(cat "$work/nodisplay.err")"
done

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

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

# The window's class is the one the desktop entry names, so that a dock
# groups the window with its launcher.
entry="$(cd "$(dirname "$0")/../.." && pwd)/shell/hypercube.desktop"
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n "$wm_class" && "$wm_class" == "$startup_class" ]] ||
  fail "WM_CLASS is \"$wm_class\", the desktop entry's StartupWMClass \"$startup_class\""
echo "WM_CLASS \"$wm_class\", as the desktop entry says"

# The program's icon, a 32 x 32 image, is the window's icon.
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window carries no 32 x 32 icon"

# Where the client area lies on the screen (inside the window manager's frame).
client_origin() {
  local info
  info=$(xwininfo -id "$window")
  X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}
client_origin
[[ "$WIDTH" == 794 && "$HEIGHT" == 548 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 794x548"

# A normal application window: no dialog type, transient for nothing, in the task bar.
props=$(xprop -id "$window" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _NET_WM_STATE)
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL$' <<<"$props" || fail "main window type: $props"
grep -q 'WM_TRANSIENT_FOR(WINDOW): window id' <<<"$props" && fail "the main window is transient: $props"
grep -q 'SKIP_TASKBAR\|_NET_WM_STATE_MODAL' <<<"$props" && fail "the main window's state: $props"
echo "main window: normal, transient for nothing, in the task bar"

"$render" --png "$work/expected.png" || fail "hypercube-render failed"
# The first paint may still be on its way: look again for a while.
differing=unknown
for _ in $(seq 50); do
  # The window manager may still be placing the window.
  client_origin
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

# Frames of the events so far against hypercube-render's.
expect_frame() {  # EVENTS-FILE WHAT
  "$render" --events "$1" --png "$work/expected.png" || fail "hypercube-render failed on $1"
  local differing=unknown
  for _ in $(seq 50); do
    import -window root -crop "400x400+$((X + 150))+$((Y + 70))" +repage "$work/shown.png"
    differing=$(compare -metric AE "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
    [[ "$differing" == 0 ]] && return 0
    sleep 0.1
  done
  fail "$2: the frame differs from hypercube-render's in $differing pixels"
}

# Real keys, step by step from the focus on "Cerrar" ("Ambos" had it only from the mouse).
cp "$work/ambos.events" "$work/keys.events"
xdotool mousemove --sync $((X + 20)) $((Y + 530))  # off the controls
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key Tab Tab Tab Tab  # the click focused Ambos; Inicializar, Acerca, Instrucciones, Cerrar
steps=0
while IFS='|' read -r keys focus events; do
  [[ "$keys" =~ ^[[:space:]]*(#|$) ]] && continue
  xdotool key --delay 30 $keys
  tr ';' '\n' <<<"$events" | sed 's/^ *//' | grep -v '^$' >>"$work/keys.events" || true
  expect_frame "$work/keys.events" "after the keys \"$(echo $keys)\" (line of focus $focus)"
  steps=$((steps + 1))
done <"$key_steps"
echo "$steps key steps: every frame equal to hypercube-render's"

# The wheel over a bar turns it; over the picture nothing. The focus is on
# the YZ bar now; the wheel goes by the pointer, not the focus.
# XZ lies at dialog units (430, 82), 10 x 175: client pixels (645, 133), 15 x 284.
xdotool mousemove --sync $((X + 652)) $((Y + 300)) click 5 click 5 click 4
printf 'scroll 1001 SB_LINEDOWN 0\nscroll 1001 SB_ENDSCROLL 0\n%.0s' 1 2 >>"$work/keys.events"
printf 'scroll 1001 SB_LINEUP 0\nscroll 1001 SB_ENDSCROLL 0\n' >>"$work/keys.events"
expect_frame "$work/keys.events" "after the wheel over XZ"
xdotool mousemove --sync $((X + 350)) $((Y + 270)) click 4 click 5 click 5
sleep 0.3
expect_frame "$work/keys.events" "after the wheel over the picture"
echo "wheel: three notches over XZ as its three codes, none over the picture"

# A box asks the window manager for a caption and a close button only: its
# Motif hints name no minimise or maximise function or decoration (and do not
# ask for all of them), and its size is fixed, from which the window manager
# takes away maximising. openbox 3.6 honours the fixed size, but it draws the
# minimise and maximise buttons on every dialog whatever the hints say, so
# its allowed actions are checked for maximising only.
box_asks_no_min_max() {  # WINDOW WHAT
  local hints sizes min max flags functions decorations
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = //p')
  [[ -n "$hints" ]] || fail "$2 carries no Motif hints"
  IFS=', ' read -r flags functions decorations _ <<<"$hints"
  (( (flags & 3) == 3 )) || fail "$2's Motif hints name neither functions nor decorations: $hints"
  (( (functions & 0x19) == 0 )) || fail "$2's Motif hints allow minimising or maximising: $hints"
  (( (decorations & 0x61) == 0 )) || fail "$2's Motif hints ask for a minimise or maximise button: $hints"
  (( (functions & 0x20) != 0 && (decorations & 0x08) != 0 )) ||
    fail "$2's Motif hints drop the close function or the caption: $hints"
  sizes=$(xprop -id "$1" WM_NORMAL_HINTS)
  min=$(sed -n 's/^.*program specified minimum size: //p' <<<"$sizes")
  max=$(sed -n 's/^.*program specified maximum size: //p' <<<"$sizes")
  [[ -n "$min" && "$min" == "$max" ]] || fail "$2's size is not fixed: $sizes"
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q '_NET_WM_ACTION_MAXIMIZE\|_NET_WM_ACTION_RESIZE' &&
    fail "the window manager lets $2 be maximised or resized: $(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)"
  echo "$2: caption and close button only asked for, size fixed ($min), not maximisable"
}

# The Menu key opens the system menu at the dialog's corner; its item the About box, modal and transient.
xdotool key Menu
sleep 0.5
xdotool key a
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^Acerca de orvix$' | head -n1) || fail "no About box from the Menu key"
props=$(xprop -id "$about" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _NET_WM_STATE)
grep -q "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$window")\$" <<<"$props" || fail "About is not transient for the main window: $props"
grep -q '_NET_WM_STATE_MODAL' <<<"$props" || fail "About is not modal: $props"
echo "Menu key -> system menu -> About: modal, transient for the main window"
box_asks_no_min_max "$about" About
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Acerca de orvix$' >/dev/null 2>&1 || break
  sleep 0.1
done

# "Instrucciones" lies at dialog units (19, 155), 50 x 14: client pixels (28, 251), 75 x 23.
xdotool mousemove --sync $((X + 66)) $((Y + 262)) click 1
help=$(timeout 10 xdotool search --sync --onlyvisible --name '^Instrucciones$' | head -n1) ||
  fail "no Instructions box from its button"
props=$(xprop -id "$help" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _NET_WM_STATE)
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$props" || fail "Instructions is no dialog: $props"
grep -q "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$window")\$" <<<"$props" ||
  fail "Instructions is not transient for the main window: $props"
grep -q '_NET_WM_STATE_MODAL' <<<"$props" || fail "Instructions is not modal: $props"
box_asks_no_min_max "$help" Instructions
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Instrucciones$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Instrucciones$' >/dev/null 2>&1 && fail "Esc did not close the Instructions box"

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

# The input steps in a second run, from the start.
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$program" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${caption}\$" | head -n1) ||
  fail "no second window: $(cat "$work/viewer.log")"
client_origin
expect_frame /dev/null "the second run's first frame"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
: >"$work/input.events"
steps=0
while IFS='|' read -r actions focus events win32; do
  [[ "$actions" =~ ^[[:space:]]*(#|$) ]] && continue
  client_origin
  command=()
  for action in $actions; do
    case "$action" in
      press:*) xy=${action#press:}; command+=(mousemove --sync $((X + ${xy%,*})) $((Y + ${xy#*,})) mousedown 1) ;;
      release) command+=(mouseup 1) ;;
      wheel:*)
        rest=${action#wheel:}; xy=${rest%:*}; n=${rest##*:}
        button=4; (( n < 0 )) && { button=5; n=$((-n)); }
        command+=(mousemove --sync $((X + ${xy%,*})) $((Y + ${xy#*,})) click --repeat "$n" --delay 20 "$button") ;;
      keydown:*) command+=(keydown "${action#keydown:}") ;;
      keyup:*) command+=(keyup "${action#keyup:}") ;;
      # A stroke, and a moment for a menu or a box it opens to take the keys.
      *) command+=(key "$action" sleep 0.3) ;;
    esac
  done
  xdotool "${command[@]}"
  tr ';' '\n' <<<"$events" | sed 's/^ *//' | grep -v '^$' >>"$work/input.events" || true
  expect_frame "$work/input.events" "after the input step \"$(echo $actions)\""
  steps=$((steps + 1))
done <"$input_steps"
echo "$steps input steps: every frame equal to hypercube-render's"
xdotool mousemove --sync $((X + 745)) $((Y + 516)) click 1
for _ in $(seq 100); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$viewer_pid" 2>/dev/null; then fail "the second run did not close on \"Cerrar\""; fi
wait "$viewer_pid" || fail "the second run ended with a failure: $(cat "$work/viewer.log")"
viewer_pid=""
echo "PASS"
