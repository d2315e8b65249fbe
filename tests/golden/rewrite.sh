#!/usr/bin/env bash
# Makes every golden frame of this folder again from its NAME.events with the
# current hypercube-render, and for each one whose pixels changed writes a
# difference image (the old frame, the new one, and the changed pixels in
# red, side by side) and says where. All frames are rendered before
# any golden is replaced, so a failing events file changes nothing.
# Usage: tests/golden/rewrite.sh [BUILD_DIR]   (default: build, the default preset)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
render="$build/bin/hypercube-render"
if [[ ! -x "$render" ]]; then
  echo "rewrite.sh: no $render; build it first: cmake --build $build --target hypercube-render" >&2
  exit 2
fi
out="$build/tests/golden/rewrite"
rm -rf "$out"
mkdir -p "$out"

shopt -s nullglob
events=("$here"/*.events)
if [[ ${#events[@]} == 0 ]]; then
  echo "rewrite.sh: no .events file in $here" >&2
  exit 2
fi
for file in "${events[@]}"; do
  name="$(basename "$file" .events)"
  "$render" --events "$file" --png "$out/$name.png" ||
    { echo "rewrite.sh: $name.events could not be rendered; no golden was changed" >&2; exit 1; }
done

changed=0
for file in "${events[@]}"; do
  name="$(basename "$file" .events)"
  golden="$here/$name.png"
  if [[ -f "$golden" ]]; then
    differing="$(compare -metric AE "$golden" "$out/$name.png" null: 2>&1 || true)"
    [[ "$differing" == 0 ]] && continue
    compare -compose src -highlight-color red -lowlight-color none "$golden" "$out/$name.png" \
      "$out/$name.changed.png" 2>/dev/null || true
    convert "$golden" "$out/$name.png" "$out/$name.changed.png" -bordercolor white -border 4 +append \
      +repage "$out/$name.diff.png"
    echo "$name.png: $differing pixels changed; old, new and changes: $out/$name.diff.png"
  else
    echo "$name.png: new; look at it: $out/$name.png"
  fi
  cp "$out/$name.png" "$golden.tmp"
  mv "$golden.tmp" "$golden"
  changed=$((changed + 1))
done
for golden in "$here"/*.png; do
  [[ -f "${golden%.png}.events" ]] || echo "$(basename "$golden"): no events file; add one or remove the picture" >&2
done
echo "$changed of ${#events[@]} golden frames rewritten"
if [[ "$changed" != 0 ]]; then echo "look at every difference image before committing the new frames"; fi
