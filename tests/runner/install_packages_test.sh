#!/usr/bin/env bash
# scripts/install-packages.sh on a scratch copy with stand-ins for dpkg-query
# and apt-get: it asks apt for exactly the missing packages of the lists it is
# given, and a `command:NAME` already on PATH stands for its package.
# Usage: install_packages_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/install-packages.sh" "$work/tree/scripts/"
# Every package counts as missing; apt-get logs what it is asked.
printf '#!/usr/bin/env bash\necho not-installed\n' >"$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\necho "$@" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
printf '#!/usr/bin/env bash\n"$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

run() {  # LIST-NAME, then the lines of packages-bench.txt
  local which=$1
  shift
  printf '# run\nrun-package\n' >"$work/tree/scripts/packages-run.txt"
  printf '# test\ntest-package\n' >"$work/tree/scripts/packages.txt"
  printf '%s\n' '# bench' "$@" >"$work/tree/scripts/packages-bench.txt"
  rm -f "$work/apt.log"
  PATH="$work/bin:$PATH" "$work/tree/scripts/install-packages.sh" "$which" >"$work/out" 2>&1 ||
    fail "install-packages.sh $which failed: $(cat "$work/out")"
  grep -h '^install' "$work/apt.log" 2>/dev/null | sed 's/^install -y -q --no-install-recommends //' || true
}

[[ "$(run run)" == "run-package" ]] || fail "run asked apt for: $(run run)"
[[ "$(run all)" == "run-package test-package" ]] || fail "all asked apt for: $(run all)"
got=$(run bench "present-tool command:bash" "absent-tool command:no-such-command-here" "plain-tool")
[[ "$got" == "run-package test-package absent-tool plain-tool" ]] ||
  fail "bench asked apt for: $got (a command on PATH should stand for its package)"
echo PASS
