#!/usr/bin/env bash
# Writes debian/changelog's one entry for the version in the version block of
# res/hypercube.rc and the date of packaging/release-date, so the package's
# version is the program's. Usage: scripts/debian-changelog.sh > debian/changelog
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(sed -n 's/^ *VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' "$root/res/hypercube.rc")"
[[ -n "$version" ]] || { echo "debian-changelog.sh: no ProductVersion in res/hypercube.rc" >&2; exit 1; }
day="$(tr -d ' \n' <"$root/packaging/release-date")"
stamp="$(LC_ALL=C date -u -R -d "$day 12:00")" || { echo "debian-changelog.sh: bad date in packaging/release-date" >&2; exit 1; }
maintainer="$(sed -n 's/^Maintainer: //p' "$root/debian/control")"
cat <<ENTRY
hypercube ($version) unstable; urgency=medium

  * Release $version: the viewer, hypercube-render and the Laboratorio page.

 -- $maintainer  $stamp
ENTRY
