#!/usr/bin/env bash
# The release as a user gets it: ./release into a scratch folder, then
#   - the .deb, unpacked with dpkg-deb -x (never installed into this machine):
#     its files, stripped programs, computed dependencies and one version;
#     lintian, desktop-file-validate and appstreamcli with nothing to say; its
#     hypercube-render renders a scenario as the golden frame; its hypercube
#     opens its window under Xvfb with hypercube-render's first frame;
#   - the Windows zip: its files, stripped programs, hypercube.exe under Wine
#     showing its window, its first frame and the help text, and its
#     hypercube-render.exe rendering a scenario as the golden frame.
# Folder: build-release-test/ (RELEASE_TEST_DIR moves it; RELEASE_TEST_REUSE=1
# checks the release already there instead of making it again).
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
[[ "${RELEASE_TEST_REUSE:-}" == 1 ]] || JOBS="$jobs" ./release --out "$out"

version="$(sed -n 's/^ *VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' res/hypercube.rc)"
deb="$out/hypercube_${version}_$(dpkg --print-architecture).deb"
zip="$out/hypercube-${version}-windows.zip"
[[ -f "$deb" ]] || fail "no $deb"
[[ -f "$zip" ]] || fail "no $zip"
[[ -f "$out/hypercube-${version}-web/index.html" ]] || fail "no web site folder with an index.html"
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
home="file:///$laboratorio/index.html"
grep -qaF "$home" "$tree/usr/bin/hypercube" || fail "the help text does not name $home"
if grep -raFl "example.org" "$tree"; then fail "the package still names example.org"; fi

echo "-- lintian, desktop-file-validate, appstreamcli"
lintian --fail-on error,warning --info "$deb" >"$scratch/lintian.txt" 2>&1 ||
  { cat "$scratch/lintian.txt" >&2; fail "lintian reports errors or warnings"; }
cat "$scratch/lintian.txt"
said="$(desktop-file-validate "$tree/usr/share/applications/$app_id.desktop" 2>&1)" ||
  fail "desktop-file-validate: $said"
[[ -z "$said" ]] || fail "desktop-file-validate says: $said"
said="$(appstreamcli validate --pedantic --no-net --no-color "$tree/usr/share/metainfo/$app_id.metainfo.xml" 2>&1)" ||
  fail "appstreamcli validate: $said"
[[ "$said" == *"Validation was successful."* && "$said" != *": "* ]] || fail "appstreamcli validate says: $said"

echo "-- the package's hypercube-render and hypercube"
"$tree/usr/bin/hypercube-render" --events tests/golden/turned-all-planes.events --png "$scratch/turned.png" ||
  fail "the package's hypercube-render failed on a scenario"
differing="$(compare -metric AE "$scratch/turned.png" tests/golden/turned-all-planes.png null: 2>&1 || true)"
[[ "$differing" == 0 ]] || fail "the package's frame of turned-all-planes differs from the golden one in $differing pixels"
bash tests/qt/xvfb_window_test.sh "$tree/usr/bin/hypercube" "$tree/usr/bin/hypercube-render" \
  tests/fixtures/key_steps.txt ||
  fail "the package's hypercube under Xvfb"

echo "-- the Windows zip $(basename "$zip")"
unzip -q "$zip" -d "$scratch/zip"
folder="$scratch/zip/hypercube-${version}-windows"
for file in hypercube.exe hypercube-render.exe LEEME.txt laboratorio/index.html laboratorio/proyeccion.png; do
  [[ -f "$folder/$file" ]] || fail "the zip has no $file"
done
for program in hypercube.exe hypercube-render.exe; do
  if i686-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug_'; then fail "$program is not stripped"; fi
  [[ "$(i686-w64-mingw32-nm "$folder/$program" 2>&1)" == *"no symbols"* ]] || fail "$program keeps its symbol table"
done
grep -q "$version" "$folder/LEEME.txt" || fail "LEEME.txt does not name the version"
[[ "$(head -n1 "$folder/LEEME.txt" | od -An -c | tr -d ' \n')" == *'\r\n' ]] || fail "LEEME.txt has no Windows line ends"

# The Wine driver of the Windows suite, on the zip's program: the window, the
# first frame against the Linux renderer's, the help text with its address.
win_build="$(realpath -m "${BUILD_WINDOWS:-build-windows}")"
cmake --preset windows -B "$win_build" >/dev/null
cmake --build "$win_build" -j "$jobs" --target hypercube-driver menu_probe >/dev/null
refs="$scratch/refs"
mkdir -p "$refs" "$scratch/wine-out"
"$tree/usr/bin/hypercube-render" --events tests/wine/scenarios/initial.events --png "$refs/initial.png"
convert "$refs/initial.png" -depth 8 "ppm:$refs/initial.ppm"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export WINEPREFIX="$win_build/wineprefix" WINEDEBUG=-all WINEARCH=win32 LC_ALL=C.UTF-8 LANG=C.UTF-8
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
  sleep 0.1
done
[[ -s "$scratch/display" ]] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$scratch/display")"
[[ -f "$WINEPREFIX/system.reg" ]] || WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
winpath() { echo "Z:${1//\//\\}"; }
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
echo "PASS"
