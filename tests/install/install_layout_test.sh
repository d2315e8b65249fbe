#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts each file where a Linux desktop
# looks: both programs stripped, the desktop entry and the AppStream entry
# (their validators have nothing to say), every size of the icon theme (the
# 32 x 32 one the very icon of the resources), the manual pages (man has no
# warning), the renderer's Spanish messages and the Laboratorio page that the
# help text's address names, in whatever prefix the installation went to, with
# every file it loads or links to.
# Usage: install_layout_test.sh BUILD_DIR CONFIGURED_PREFIX EXPORT_ICON HELP_ADDRESS [HOME_URL]
# (HELP_ADDRESS prints the help text's address for a program in its folder;
# HOME_URL is the configured home address, if any.)
set -euo pipefail
build=$1
configured_prefix=$2
export_icon=$3
help_address=$4
home_url=${5:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; fail "cmake --install failed"; }
rm -f "$prefix.log"

app_id=org.hipercubo.hypercube
for program in hypercube hypercube-render; do
  [[ -x "$prefix/bin/$program" ]] || fail "no bin/$program"
  if readelf -S "$prefix/bin/$program" | grep -qE '\.symtab|\.debug_'; then fail "bin/$program is not stripped"; fi
done

entry="$prefix/share/applications/$app_id.desktop"
[[ -f "$entry" ]] || fail "no share/applications/$app_id.desktop"
grep -qx 'Exec=hypercube' "$entry" || fail "the entry does not start bin/hypercube"
grep -qx 'Icon=hypercube' "$entry" || fail "the entry does not name the icon"
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
[[ -z "$said" ]] || fail "desktop-file-validate says: $said"

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no share/metainfo/$app_id.metainfo.xml"
said=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli: $said"
[[ "$said" != *": "* ]] || fail "appstreamcli validate says: $said"

for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/hypercube.png"
  [[ -f "$icon" ]] || fail "no ${size}x${size} icon in the hicolor theme"
  [[ "$(identify -format '%m %wx%h' "$icon")" == "PNG ${size}x${size}" ]] ||
    fail "the ${size}x${size} icon is $(identify -format '%m %wx%h' "$icon")"
done
# The same drawing as the program's own icon resource, pixel for pixel.
QT_QPA_PLATFORM=offscreen "$export_icon" "$prefix/resource-icon.png" || fail "the icon export failed"
differing=$(compare -metric AE "$prefix/share/icons/hicolor/32x32/apps/hypercube.png" \
  "$prefix/resource-icon.png" null: 2>&1 || true)
[[ "$differing" == 0 ]] || fail "the 32 x 32 theme icon differs from the resource icon in $differing pixels"

for page in hypercube hypercube-render; do
  man_page="$prefix/share/man/man1/$page.1"
  [[ -f "$man_page" ]] || fail "no share/man/man1/$page.1"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man warns on $page.1: $warnings"
done

# The renderer's Spanish messages, found below the prefix it runs from.
catalogue="$prefix/share/locale/es/LC_MESSAGES/hypercube-render.mo"
[[ -f "$catalogue" ]] || fail "no share/locale/es/LC_MESSAGES/hypercube-render.mo"
said=$(LANGUAGE= LC_ALL=es_ES.UTF-8 "$prefix/bin/hypercube-render" 2>&1 || true)
[[ "$said" == *"nada que hacer"* ]] || fail "the installed hypercube-render speaks no Spanish: $said"

# The help text of the installed program names the page of this prefix, not
# of the configured one ($configured_prefix); with a home address set, that.
cp "$help_address" "$prefix/bin/help-address"
shown=$("$prefix/bin/help-address")
rm "$prefix/bin/help-address"
if [[ -n "$home_url" ]]; then
  [[ "$shown" == "$home_url" ]] || fail "the help text names $shown, not the home address $home_url"
  grep -qaF "$home_url" "$prefix/bin/hypercube" || fail "the help text in bin/hypercube does not name $home_url"
  echo PASS
  exit 0
fi
[[ "$shown" == "file://$prefix/share/hypercube/laboratorio/index.html" ]] ||
  fail "the help text of a program installed in $prefix names $shown"
page="${shown#file://}"
[[ -f "$page" ]] || fail "the help text names $page, which the installation lacks"
sed 's/\\://g' "$prefix/share/man/man1/hypercube.1" | grep -qF ".UR \"$shown\"" ||
  fail "the manual page does not name $shown: $(grep -A1 '^\.UR' "$prefix/share/man/man1/hypercube.1")"
# The page stands alone in the installation: its pictures, style sheet and
# links name installed files, and it weighs at most 1 MB with its animations.
python3 "$(dirname "$0")/check_page.py" "$page" --root "$prefix" || fail "the installed Laboratorio page"
echo PASS
