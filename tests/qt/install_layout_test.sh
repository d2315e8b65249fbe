#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon where a
# Linux desktop looks for them, and the entry names both.
# Usage: install_layout_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[[ -x "$prefix/bin/hypercube" ]] || fail "no bin/hypercube"
entry="$prefix/share/applications/hypercube.desktop"
[[ -f "$entry" ]] || fail "no share/applications/hypercube.desktop"
icon="$prefix/share/icons/hicolor/32x32/apps/hypercube.png"
[[ -f "$icon" ]] || fail "no 32x32 icon in the hicolor theme"
[[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "the icon is no PNG"
grep -qx '\[Desktop Entry\]' "$entry" || fail "the entry has no [Desktop Entry] group"
grep -qx 'Type=Application' "$entry" || fail "the entry is no application"
grep -qx 'Exec=hypercube' "$entry" || fail "the entry does not start bin/hypercube"
grep -qx 'Icon=hypercube' "$entry" || fail "the entry does not name the icon"
echo PASS
