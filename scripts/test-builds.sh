#!/usr/bin/env bash
# The builds a user or a packager makes, none through a preset and none with
# warnings as errors:
#   - the program alone, with no test packages at hand (what ./run builds),
#     and `cmake --install` from that state and from a build folder that has
#     lost some of its files;
#   - a home address and a contact line given as settings reach the help
#     text, the About box, the AppStream entry, the manual page and the
#     Laboratorio page's links to the viewer;
#   - the whole tree, tests included, as Release with Debian's dpkg-buildflags
#     (hardening and _FORTIFY_SOURCE included), which must compile cleanly.
# Build folders: build-user/ and build-packager/ (BUILDS_DIR moves them).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
builds="$(realpath -m "${BUILDS_DIR:-$root}")"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "-- the program alone, no preset, the test packages out of reach"
user="$builds/build-user"
cmake -S . -B "$user" -G Ninja -DHYPERCUBE_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null ||
  fail "the program alone does not configure without the test packages"
# What ./run builds: the two programs and the page the help text names.
cmake --build "$user" -j "$jobs" --target $(sed -n 's/^ *cmake --build build --target //p' run) >/dev/null ||
  fail "the program alone does not build"
[[ -x "$user/bin/hypercube" && -x "$user/bin/hypercube-render" ]] || fail "no hypercube or hypercube-render in $user/bin"
# Its help text names the build folder's page (the program finds it from
# bin/, as an installed one does from its prefix's bin/).
for file in index.html proyeccion.png; do
  [[ -f "$user/share/hypercube/laboratorio/$file" ]] || fail "./run's build has no share/hypercube/laboratorio/$file for its help text"
done
prefix="$builds/build-user-prefix"
for state in "as ./run left it" "with the program and an icon gone"; do
  rm -rf "$prefix"
  cmake --install "$user" --prefix "$prefix" >"$user/install.log" 2>&1 ||
    { cat "$user/install.log" >&2; fail "cmake --install $state failed"; }
  for file in bin/hypercube bin/hypercube-render share/icons/hicolor/48x48/apps/hypercube.png \
              share/hypercube/laboratorio/index.html share/man/man1/hypercube.1; do
    [[ -f "$prefix/$file" ]] || fail "cmake --install $state: no $file"
  done
  rm -f "$user/bin/hypercube" "$user/shell/install/icons/48x48/hypercube.png"
done
rm -rf "$prefix"

echo "-- the home address and the contact line as settings"
settings="$builds/build-settings"
url="https://hipercubo.example.net/laboratorio/index.html"
contact="Consultas: hipercubo@example.net"
cmake -S . -B "$settings" -G Ninja -DHYPERCUBE_TESTS=OFF \
  -DHYPERCUBE_HOME_URL="$url" -DHYPERCUBE_CONTACT="$contact" >/dev/null || fail "the settings do not configure"
cmake --build "$settings" -j "$jobs" --target hypercube_res >/dev/null || fail "the resources do not compile with the settings"
grep -qF "#define HYPERCUBE_HOME_URL \"$url\"" "$settings/generated/res/settings.h" || fail "the help text's address is not $url"
strings -el "$settings/res/hypercube.res" | grep -qF "$contact" || fail "the About box has no \"$contact\""
grep -qF "<url type=\"homepage\">$url</url>" "$settings/shell/install/org.hipercubo.hypercube.metainfo.xml" ||
  fail "the AppStream entry's home page is not $url"
sed 's/\\://g' "$settings/shell/install/man/hypercube.1" | grep -qF "$url" || fail "the manual page does not name $url"
# The Laboratorio page as installed links to the viewer of the site the address names.
cmake --build "$settings" -j "$jobs" --target share/hypercube/laboratorio/index.html >/dev/null ||
  fail "the installed Laboratorio page does not build with the settings"
viewer="https://hipercubo.example.net/index.html"
grep -qF "href=\"$viewer\"" "$settings/share/hypercube/laboratorio/index.html" ||
  fail "the installed Laboratorio page does not link to $viewer"
tries="$(grep -oE "href=\"$viewer#hc1\.[A-Za-z0-9_-]+\">Pruébalo<" "$settings/share/hypercube/laboratorio/index.html" | sort -u | wc -l)"
[[ "$tries" == 10 ]] || fail "the installed Laboratorio page has $tries \"Pruébalo\" links to $viewer, not 10"
python3 tests/install/check_page.py "$settings/share/hypercube/laboratorio/index.html" \
  --root "$settings/share/hypercube" --web "$viewer" ||
  fail "the installed Laboratorio page with the settings"

echo "-- the whole tree as Release with dpkg-buildflags"
packager="$builds/build-packager"
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; debhelper hands them over with the compiler flags.
# Given on the command line, so that a build folder of an earlier run follows.
cmake -S . -B "$packager" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null ||
  fail "the Release configuration with dpkg-buildflags does not configure"
cmake --build "$packager" -j "$jobs" >"$packager/build.log" 2>&1 || {
  grep -B2 -A8 'error' "$packager/build.log" | head -n 60 >&2
  fail "the Release build with dpkg-buildflags stops on an error (log: $packager/build.log)"
}
grep -q -- '-D_FORTIFY_SOURCE=2' "$packager/compile_commands.json" ||
  fail "the packager's build did not see dpkg-buildflags' hardening"
echo "PASS"
