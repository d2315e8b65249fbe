#!/usr/bin/env bash
# rewrite.sh on a scratch copy of the golden folder: an unchanged folder stays
# byte for byte; a changed events file rewrites its golden alone and leaves a
# difference image; an events file the renderer refuses changes no golden.
# Usage: rewrite_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
copy="$work/tests/golden"
mkdir -p "$copy"
cp "$source_dir"/tests/golden/*.events "$source_dir"/tests/golden/*.png "$source_dir/tests/golden/rewrite.sh" "$copy/"
cp -r "$copy" "$work/before"
out="$work/out"
mkdir -p "$out/bin"
ln -s "$build/bin/hypercube-render" "$out/bin/hypercube-render"

"$copy/rewrite.sh" "$out" >"$work/log" 2>&1 || fail "unchanged folder: $(cat "$work/log")"
diff -r "$work/before" "$copy" >/dev/null || fail "an unchanged folder was changed"
grep -q '^0 of ' "$work/log" || fail "unchanged folder: $(cat "$work/log")"

echo "scroll 1008 SB_LINEDOWN 0" >>"$copy/section-c0.events"
"$copy/rewrite.sh" "$out" >"$work/log" 2>&1 || fail "changed events: $(cat "$work/log")"
grep -q '^section-c0.png: [0-9]* pixels changed' "$work/log" || fail "changed events: $(cat "$work/log")"
grep -q '^1 of ' "$work/log" || fail "more than one golden rewritten: $(cat "$work/log")"
[[ -s "$out/tests/golden/rewrite/section-c0.diff.png" ]] || fail "no difference image"
cmp -s "$copy/section-c0.png" "$out/tests/golden/rewrite/section-c0.png" || fail "the golden is not the new frame"
cmp -s "$copy/first-frame.png" "$work/before/first-frame.png" || fail "an unchanged golden was rewritten"

cp "$copy/section-c0.png" "$work/section-after.png"
echo "scroll 1008 SB_NOSUCHCODE 0" >>"$copy/both-off.events"
echo "scroll 1008 SB_LINEDOWN 0" >>"$copy/section-c0.events"
if "$copy/rewrite.sh" "$out" >"$work/log" 2>&1; then fail "a refused events file was accepted"; fi
grep -q 'both-off.events could not be rendered; no golden was changed' "$work/log" || fail "refusal: $(cat "$work/log")"
cmp -s "$copy/section-c0.png" "$work/section-after.png" || fail "a golden changed although an events file was refused"
echo PASS
