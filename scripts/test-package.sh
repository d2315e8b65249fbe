#!/usr/bin/env bash
# The release as a user gets it: ./release --check into a scratch folder (the
# release made twice, from two paths, umasks and time zones, the same bits),
# then
#   - the .deb, unpacked with dpkg-deb -x (never installed into this machine):
#     its files, stripped programs, computed dependencies and one version; its
#     Laboratorio page with every file it loads or links to;
#     lintian, desktop-file-validate and appstreamcli with nothing to say; its
#     hypercube-render renders a scenario as the golden frame; its hypercube
#     opens its window under Xvfb with hypercube-render's first frame;
#   - the web site folder: every file named by its service worker with its
#     digest, no test hook;
#   - the Windows zip: its files, its Laboratorio page as the package's,
#     stripped programs, hypercube.exe under Wine
#     showing its window, its first frame and the help text, and its
#     hypercube-render.exe rendering a scenario as the golden frame;
#   - the licence in the package, the zip and the site;
#   - a release with a home address and a contact line that need escaping
#     (`&`, `|`, non-ASCII): the same validators with nothing to say.
# Folder: build-release-test/ (RELEASE_TEST_DIR moves it; RELEASE_TEST_REUSE=1
# checks the releases already there instead of making them again).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
out="$(realpath -m "${RELEASE_TEST_DIR:-build-release-test}")"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The defaults, whatever this shell has set.
unset HYPERCUBE_HOME_URL HYPERCUBE_CONTACT
[[ "${RELEASE_TEST_REUSE:-}" == 1 ]] || JOBS="$jobs" ./release --out "$out" --check

version="$(sed -n 's/^ *VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' res/hypercube.rc)"
deb="$out/hypercube_${version}_$(dpkg --print-architecture).deb"
zip="$out/hypercube-${version}-windows.zip"
[[ -f "$deb" ]] || fail "no $deb"
[[ -f "$zip" ]] || fail "no $zip"
[[ -f "$out/hypercube-${version}-web/index.html" ]] || fail "no web site folder with an index.html"
# The web site as shipped: its service worker names every file of it (the
# viewer's to keep at install, the Laboratorio's on that page's first visit)
# under this version, and its program has no test hook (headless Chromium checks the same
# build settings in scripts/test-web.sh).
web_site="$out/hypercube-${version}-web"
for file in sw.js offline.js manifest.webmanifest icono-32.png icono-192.png icono-512.png; do
  [[ -f "$web_site/$file" ]] || fail "the web site has no $file"
done
grep -qF "const VERSION = '$version';" "$web_site/sw.js" || fail "the web site's sw.js is not of version $version"
# Each file with its Subresource Integrity digest, in the list of its part of the site.
worker_list() {
  sed -n "/^const $1 = \[\$/,/^\];\$/p" "$web_site/sw.js"
}
viewer_list="$(worker_list VIEWER_FILES)"
laboratorio_list="$(worker_list LABORATORIO_FILES)"
[[ -n "$viewer_list" && -n "$laboratorio_list" ]] || fail "the web site's sw.js has not its two lists"
while IFS= read -r -d '' file; do
  name="${file#"$web_site"/}"
  digest="sha256-$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.sha256(open(sys.argv[1], "rb").read()).digest()).decode())' "$file")"
  if [[ "$name" == laboratorio/* ]]; then
    list="$laboratorio_list" part="on the Laboratorio's first visit"
  else
    list="$viewer_list" part="at install"
  fi
  grep -qF "  [\"$name\", \"$digest\"" <<<"$list" ||
    fail "the web site's sw.js does not keep $name $part with its digest $digest"
done < <(find "$web_site" -type f ! -name sw.js -print0)
! grep -q 'globalThis.Module' "$web_site/hypercube.js" || fail "the web site's hypercube.js has the test hook"
scratch="$out/check"
rm -rf "$scratch"
mkdir -p "$scratch"

echo "-- the Debian package $(basename "$deb")"
tree="$scratch/deb"
dpkg-deb -x "$deb" "$tree"
app_id=org.hipercubo.hypercube
laboratorio=usr/share/hypercube/laboratorio
for file in usr/bin/hypercube usr/bin/hypercube-render \
            "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
            usr/share/man/man1/hypercube.1.gz usr/share/man/man1/hypercube-render.1.gz \
            usr/share/doc/hypercube/copyright usr/share/doc/hypercube/changelog.gz \
            usr/share/locale/es/LC_MESSAGES/hypercube-render.mo \
            "$laboratorio/index.html" "$laboratorio/proyeccion.png" "$laboratorio/screenshot.png"; do
  [[ -f "$tree/$file" ]] || fail "the package has no /$file"
done
python3 tests/install/check_page.py "$tree/$laboratorio/index.html" --root "$tree" ||
  fail "the package's Laboratorio page does not stand alone"
for size in 16 24 32 48 64 128 256; do
  icon="$tree/usr/share/icons/hicolor/${size}x${size}/apps/hypercube.png"
  [[ -f "$icon" ]] || fail "the package has no ${size}x${size} icon"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  read -r width height < <(od -An -j16 -N8 -tu1 "$icon" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "$width" == "$size" && "$height" == "$size" ]] || fail "the ${size}x${size} icon is ${width}x${height}"
done
for program in hypercube hypercube-render; do
  if readelf -S "$tree/usr/bin/$program" | grep -qE '\.symtab|\.debug_'; then
    fail "/usr/bin/$program is not stripped"
  fi
done
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
[[ "$("$tree/usr/bin/hypercube-render" --version)" == "hypercube-render $version" ]] ||
  fail "hypercube-render --version says \"$("$tree/usr/bin/hypercube-render" --version)\", not $version"
grep -q "<release version=\"$version\"" "$tree/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream release is not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libqt6widgets6 libstdc++6 libgif7; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
if grep -raFl "example.org" "$tree"; then fail "the package still names example.org"; fi

# The help text's address: the package's program finds the page installed
# beside it, as the suites' copy of the same lookup shows from its place.
linux_build="$(realpath -m "${BUILD_LINUX:-build}")"
cmake --preset default -B "$linux_build" >/dev/null
cmake --build "$linux_build" -j "$jobs" --target hypercube_help_address >/dev/null
cp "$linux_build/bin/hypercube_help_address" "$tree/usr/bin/help-address"
shown="$("$tree/usr/bin/help-address")"
rm "$tree/usr/bin/help-address"
[[ "$shown" == "file://$tree/$laboratorio/index.html" ]] || fail "the package's help text names $shown"

# lintian (pedantic, with its explanations), desktop-file-validate and
# appstreamcli validate (pedantic) have nothing to say on the package.
validate() {  # DEB TREE
  local said
  said="$(lintian --pedantic --info --fail-on error,warning,info,pedantic "$1" 2>&1 |
    grep -vx 'running with root privileges is not recommended!')" ||
    true
  [[ -z "$said" ]] || fail "lintian on $(basename "$1") says: $said"
  said="$(desktop-file-validate "$2/usr/share/applications/$app_id.desktop" 2>&1)" ||
    fail "desktop-file-validate: $said"
  [[ -z "$said" ]] || fail "desktop-file-validate says: $said"
  said="$(appstreamcli validate --pedantic --no-net --no-color "$2/usr/share/metainfo/$app_id.metainfo.xml" 2>&1)" ||
    fail "appstreamcli validate: $said"
  [[ "$said" == *"Validation was successful."* && "$said" != *": "* ]] || fail "appstreamcli validate says: $said"
}
echo "-- lintian, desktop-file-validate, appstreamcli"
validate "$deb" "$tree"

echo "-- the licence"
grep -qx 'License: Expat' "$tree/usr/share/doc/hypercube/copyright" || fail "the package's copyright names no Expat licence"
grep -q '<project_license>MIT</project_license>' "$tree/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "the AppStream entry names no MIT licence"
cmp -s LICENSE "$out/hypercube-${version}-web/LICENSE.txt" || fail "the site has no LICENSE.txt that is LICENSE"

echo "-- the package's hypercube-render and hypercube"
"$tree/usr/bin/hypercube-render" --events tests/golden/turned-all-planes.events --png "$scratch/turned.png" ||
  fail "the package's hypercube-render failed on a scenario"
differing="$(compare -metric AE "$scratch/turned.png" tests/golden/turned-all-planes.png null: 2>&1 || true)"
[[ "$differing" == 0 ]] || fail "the package's frame of turned-all-planes differs from the golden one in $differing pixels"
bash tests/qt/xvfb_window_test.sh "$tree/usr/bin/hypercube" "$tree/usr/bin/hypercube-render" \
  tests/fixtures/key_steps.txt tests/fixtures/input_steps.txt ||
  fail "the package's hypercube under Xvfb"

echo "-- the Windows zip $(basename "$zip")"
unzip -q "$zip" -d "$scratch/zip"
folder="$scratch/zip/hypercube-${version}-windows"
for file in hypercube.exe hypercube-render.exe LEEME.txt laboratorio/index.html laboratorio/proyeccion.png; do
  [[ -f "$folder/$file" ]] || fail "the zip has no $file"
done
python3 tests/install/check_page.py "$folder/laboratorio/index.html" --root "$folder" ||
  fail "the zip's Laboratorio page does not stand alone"
# The Laboratorio's pictures are the same bytes in the three: the Linux
# renderer drew the package's (which the zip copies), the Node.js one the site's.
site_pages="$out/hypercube-${version}-web/laboratorio"
pictures=0
for picture in "$tree/$laboratorio/"*.png "$tree/$laboratorio/"*.gif "$tree/$laboratorio/"*.svg; do
  [[ -e "$picture" ]] || continue
  name="$(basename "$picture")"
  cmp -s "$picture" "$folder/laboratorio/$name" || fail "the zip's laboratorio/$name differs from the package's"
  cmp -s "$picture" "$site_pages/$name" || fail "the site's laboratorio/$name differs from the package's"
  pictures=$((pictures + 1))
done
[[ "$pictures" -ge 10 ]] || fail "the package's Laboratorio page has only $pictures pictures"
for program in hypercube.exe hypercube-render.exe; do
  if i686-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug_'; then fail "$program is not stripped"; fi
  [[ "$(i686-w64-mingw32-nm "$folder/$program" 2>&1)" == *"no symbols"* ]] || fail "$program keeps its symbol table"
done
grep -q "$version" "$folder/LEEME.txt" || fail "LEEME.txt does not name the version"
[[ "$(head -n1 "$folder/LEEME.txt" | od -An -c | tr -d ' \n')" == *'\r\n' ]] || fail "LEEME.txt has no Windows line ends"
[[ "$(tr -d '\r' <"$folder/LICENSE.txt")" == "$(cat LICENSE)" && "$(grep -c $'\r$' "$folder/LICENSE.txt")" == "$(wc -l <LICENSE)" ]] ||
  fail "the zip's LICENSE.txt is not LICENSE in Windows' line ends"

# The Wine driver of the Windows suite, on the zip's program: the window, the
# first frame against the Linux renderer's, the help text with its address.
win_build="$(realpath -m "${BUILD_WINDOWS:-build-windows}")"
cmake --preset windows -B "$win_build" >/dev/null
cmake --build "$win_build" -j "$jobs" --target hypercube-driver menu_probe >/dev/null
refs="$scratch/refs"
mkdir -p "$refs" "$scratch/wine-out"
"$tree/usr/bin/hypercube-render" --events tests/wine/scenarios/initial.events --png "$refs/initial.png"
convert "$refs/initial.png" -depth 8 "ppm:$refs/initial.ppm"
. "$root/scripts/display-and-wine.sh"
wine_environment "$win_build"
trap 'wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
start_xvfb "$scratch" || fail "no X display for Wine"
wine_prefix || fail "no Wine prefix"
wine "$win_build/bin/hypercube-driver.exe" \
  --exe "$(winpath "$folder/hypercube.exe")" --probe "$(winpath "$win_build/bin/menu_probe.dll")" \
  --scenarios "$(winpath "$root/tests/wine/scenarios")" --refs "$(winpath "$refs")" \
  --scratch "$(winpath "$scratch/wine-out")" --instructions "$(winpath "$root/tests/fixtures/instructions.txt")" \
  --gtest_filter='MainWindow.CaptionStylesAndFixedSize:MainWindow.FirstFrameIsTheInitialPose:Dialogs.InstructionsShowTheHelpTextToTheCharacterEachTime' ||
  fail "the zip's hypercube.exe under Wine"
wine "$folder/hypercube-render.exe" --events "$(winpath "$root/tests/golden/turned-all-planes.events")" \
  --png "$(winpath "$scratch/turned-wine.png")" || fail "the zip's hypercube-render.exe failed on a scenario"
differing="$(compare -metric AE "$scratch/turned-wine.png" tests/golden/turned-all-planes.png null: 2>&1 || true)"
[[ "$differing" == 0 ]] || fail "the zip's frame of turned-all-planes differs from the golden one in $differing pixels"

echo "-- a release whose settings need escaping in every format"
escaped="$out-settings"
home_url='https://example.org/hc/?a=1&b=2|c'
contact='Consultas: José Núñez & Cía. <jose@example.org>'
[[ "${RELEASE_TEST_REUSE:-}" == 1 ]] ||
  HYPERCUBE_HOME_URL="$home_url" HYPERCUBE_CONTACT="$contact" JOBS="$jobs" ./release --out "$escaped" >/dev/null
escaped_deb="$escaped/$(basename "$deb")"
escaped_tree="$scratch/escaped"
dpkg-deb -x "$escaped_deb" "$escaped_tree"
validate "$escaped_deb" "$escaped_tree"
[[ "$(dpkg-deb -f "$escaped_deb" Homepage)" == "$home_url" ]] ||
  fail "the package's Homepage is \"$(dpkg-deb -f "$escaped_deb" Homepage)\", not $home_url"
[[ "$(xmllint --xpath 'string(//url[@type="homepage"])' "$escaped_tree/usr/share/metainfo/$app_id.metainfo.xml")" == "$home_url" ]] ||
  fail "the AppStream home page is not $home_url"
man_says="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$escaped_tree/usr/share/man/man1/hypercube.1.gz" 2>&1)"
[[ "$man_says" == *"$home_url"* ]] || fail "the manual page does not show $home_url: $man_says"
# The help text's address as the package's and the zip's builds compiled it.
for header in "$escaped/.work/hypercube-$version/obj-"*/generated/res/settings.h "$escaped/.work/windows/generated/res/settings.h"; do
  grep -qxF "#define HYPERCUBE_HOME_URL \"$home_url\"" "$header" || fail "$header does not give the help text $home_url"
done
# The About box's line, in the UTF-16 of the compiled resources.
holds_utf16() {  # FILE TEXT
  python3 -c 'import sys; sys.exit(open(sys.argv[1], "rb").read().find(sys.argv[2].encode("utf-16-le")) < 0)' "$1" "$2"
}
# The About box's static text shows "&&" as "&".
holds_utf16 "$escaped_tree/usr/bin/hypercube" "${contact//&/&&}" || fail "the About box has no \"$contact\""
unzip -q -o "$escaped/$(basename "$zip")" -d "$scratch/escaped-zip"
holds_utf16 "$scratch/escaped-zip/hypercube-${version}-windows/hypercube.exe" "${contact//&/&&}" ||
  fail "the zip's About box has no \"$contact\""
for refused in $'https://example.org/\nHomepage: x' $'https://example.org/\tx'; do
  said="$(HYPERCUBE_HOME_URL="$refused" ./release --out "$scratch/refused" 2>&1)" && fail "./release took a home address with a control character"
  [[ "$said" == "./release: HYPERCUBE_HOME_URL must be one line of printable text"* && "$(wc -l <<<"$said")" == 1 ]] ||
    fail "./release refused a home address with a control character so: $said"
  [[ ! -e "$scratch/refused" ]] || fail "./release wrote $scratch/refused for a refused setting"
done
said="$(HYPERCUBE_CONTACT=$'Consultas:\r\nX' ./release --out "$scratch/refused" 2>&1)" && fail "./release took a contact line with a line break"
[[ "$said" == "./release: HYPERCUBE_CONTACT must be one line"* ]] || fail "./release refused a contact line so: $said"
echo "PASS"
