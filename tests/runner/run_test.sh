#!/usr/bin/env bash
# ./run on a scratch copy with a stand-in installer: it asks for its own
# package list only, which holds nothing of the test tools, and it stops with
# a message when there is no display or the display cannot be opened.
# Usage: run_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"
mkdir -p "$work/tree/scripts"
cp "$source_dir/run" "$work/tree/run"
printf '#!/usr/bin/env bash\necho "$@" >>"%s/installer.log"\n' "$work" >"$work/tree/scripts/install-packages.sh"
chmod +x "$work/tree/scripts/install-packages.sh"

# No display: a message, status 1, nothing installed.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$work/tree/run" >"$work/out" 2>&1 || status=$?
[[ "$status" == 1 ]] || fail "with no display ./run exited $status"
grep -q "no display" "$work/out" || fail "with no display ./run said: $(cat "$work/out")"
[[ ! -e "$work/installer.log" ]] || fail "with no display ./run still installed packages"

# A display that does not open: the run list only, then a message, status 1.
status=0
env -u WAYLAND_DISPLAY DISPLAY=:9999 "$work/tree/run" >"$work/out" 2>&1 || status=$?
[[ "$status" == 1 ]] || fail "with an unreachable display ./run exited $status"
grep -q "cannot be opened" "$work/out" || fail "with an unreachable display ./run said: $(cat "$work/out")"
[[ "$(cat "$work/installer.log")" == run ]] || fail "./run asked the installer for \"$(cat "$work/installer.log")\", not its own list"

# The run list shares no package with the test list and enables no i386.
names() { grep -v '^\s*#' "$1" | sed '/^\s*$/d' | sort -u; }
shared=$(comm -12 <(names "$source_dir/scripts/packages-run.txt") <(names "$source_dir/scripts/packages.txt"))
[[ -z "$shared" ]] || fail "packages-run.txt repeats test packages: $shared"
if names "$source_dir/scripts/packages-run.txt" | grep -qE ':i386$|^wine|^clang|^g\+\+-mingw|gtest|^xvfb$'; then
  fail "packages-run.txt holds a test tool: $(names "$source_dir/scripts/packages-run.txt" | tr '\n' ' ')"
fi
echo PASS
