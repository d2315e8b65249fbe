#!/usr/bin/env bash
# The none backend's suite needs no toolkit and no display: neither it nor a
# library it loads may name Qt, X11, xcb or Wayland.
# Usage: no_toolkit_test.sh PROGRAM
set -euo pipefail
program="$1"
[[ -x "$program" ]] || { echo "FAIL: $program is not there" >&2; exit 1; }
libraries="$(ldd "$program")"
if grep -Ei 'libQt|libX11|libxcb|libwayland' <<<"$libraries"; then
  echo "FAIL: $program loads a toolkit or display library (above)" >&2
  exit 1
fi
echo "$program loads no toolkit"
