#!/usr/bin/env bash
# The browser build and its suite in headless Chromium: builds the web preset
# (the site in build-web/www), the Linux hypercube-render for the reference
# frames, and runs tests/web/browser_test.py against the site, replaying the
# Wine suite's scenario files and real pointer and key input. Exits non-zero
# on any failure.
#
# Environment: BUILD_WEB (default build-web; the site as shipped is built in
# BUILD_WEB-shipped), BUILD_LINUX (default build, where
# hypercube-render is built when missing), JOBS, WEB_TEST_OUT (where frames
# that differ are written).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
web_build="$(realpath -m "${BUILD_WEB:-build-web}")"
linux_build="$(realpath -m "${BUILD_LINUX:-build}")"
# Emscripten's tools run on a Node.js that does not see Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs

# The suite drives the page through the test build's way in (HYPERCUBE_TEST_HOOK);
# the site as shipped, without it, is built beside it and checked too.
echo "-- web build (test build): $web_build"
cmake --preset web -B "$web_build" -DHYPERCUBE_TEST_HOOK=ON >/dev/null
cmake --build "$web_build" -j "$jobs"
echo "-- who includes whom, in this build"
/usr/bin/python3 tests/layers/include_rules.py . "$web_build"
shipped_build="$web_build-shipped"
echo "-- web build (the site as shipped): $shipped_build"
cmake --preset web -B "$shipped_build" -DHYPERCUBE_TEST_HOOK=OFF >/dev/null
cmake --build "$shipped_build" --target site -j "$jobs"

if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
  cmake --preset default -B "$linux_build" >/dev/null
fi
cmake --build "$linux_build" --target hypercube-render -j "$jobs"

# The home address and the contact line as this build set them (its settings header).
setting() {
  sed -n "s/^#define $1 \"\(.*\)\"$/\1/p" "$web_build/generated/res/settings.h" | sed 's/\\\(.\)/\1/g'
}
home_url="$(setting HYPERCUBE_HOME_URL)"
contact="$(setting HYPERCUBE_CONTACT)"
[[ -n "$home_url" && -n "$contact" ]] || { echo "no home address or contact line in $web_build/generated/res/settings.h" >&2; exit 1; }

# hypercube-render on Node.js refuses bad input as the host build does (exit
# status 2, no output made), which needs C++ exceptions caught in WebAssembly.
echo "-- hypercube-render.js refusals"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
printf 'scroll 1003 SB_NOSUCHCODE 0\n' >"$scratch/bad.events"
refusals=(
  "an unknown option|--no-such-option"
  "a missing events file|--events $scratch/missing.events --state $scratch/state.json"
  "a bad events file|--events $scratch/bad.events --state $scratch/state.json"
)
for row in "${refusals[@]}"; do
  name="${row%%|*}"
  status=0
  # shellcheck disable=SC2086  # the arguments are split on purpose
  node --no-experimental-fetch "$web_build/bin/hypercube-render.js" ${row#*|} >/dev/null 2>&1 || status=$?
  if [[ "$status" -ne 2 || -e "$scratch/state.json" ]]; then
    echo "hypercube-render.js with $name: exit status $status (2 expected), output made: $([[ -e "$scratch/state.json" ]] && echo yes || echo no)" >&2
    exit 1
  fi
done

echo "-- the local server (scripts/serve.py, ./run web)"
/usr/bin/python3 tests/web/serve_test.py "$web_build/www"

echo "-- the Laboratorio page in the site"
/usr/bin/python3 tests/install/check_page.py "$web_build/www/laboratorio/index.html" --root "$web_build/www"

echo "-- headless Chromium"
HOME_URL="$home_url" CONTACT="$contact" SHIPPED_SITE="$shipped_build/www" \
  /usr/bin/python3 tests/web/browser_test.py "$web_build/www" "$linux_build/bin/hypercube-render" \
  tests/wine/scenarios tests/fixtures/instructions.txt
