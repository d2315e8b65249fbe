#!/usr/bin/env bash
# scripts/install-packages.sh on a scratch copy with stand-ins for dpkg-query
# and apt-get: it asks apt for exactly the missing packages of the lists it is
# given, a `command:NAME` already on PATH stands for its package, and another
# install holding the package manager's locks is waited for, not a failure.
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
  grep -h 'install -y' "$work/apt.log" 2>/dev/null | sed 's/^.*install -y -q --no-install-recommends //' || true
}

[[ "$(run run)" == "run-package" ]] || fail "run asked apt for: $(run run)"
[[ "$(run all)" == "run-package test-package" ]] || fail "all asked apt for: $(run all)"
got=$(run bench "present-tool command:bash" "absent-tool command:no-such-command-here" "plain-tool")
[[ "$got" == "run-package test-package absent-tool plain-tool" ]] ||
  fail "bench asked apt for: $got (a command on PATH should stand for its package)"

# The lists' lock held by another apt-get: `update` says so (on stderr, with
# status 100) while the counter file holds fewer lines than LOCKED_TIMES.
cat >"$work/bin/apt-get" <<STANDIN
#!/usr/bin/env bash
echo "\$@" >>"$work/apt.log"
if [[ " \$* " == *" update "* ]]; then
  echo tried >>"$work/update-tries"
  if [[ "\$(wc -l <"$work/update-tries")" -le "\${LOCKED_TIMES:-0}" ]]; then
    echo "E: \${UPDATE_ERROR:-Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)}" >&2
    exit 100
  fi
fi
STANDIN
printf '#!/usr/bin/env bash\necho "$@" >>"%s/sleeps"\n' "$work" >"$work/bin/sleep"
chmod +x "$work/bin/"*
locked() {  # LOCKED_TIMES APT_LOCK_TIMEOUT [UPDATE_ERROR]: the status, then apt's calls
  rm -f "$work/apt.log" "$work/update-tries" "$work/sleeps"
  local status=0
  LOCKED_TIMES=$1 APT_LOCK_TIMEOUT=$2 UPDATE_ERROR=${3:-} PATH="$work/bin:$PATH" \
    "$work/tree/scripts/install-packages.sh" run >"$work/out" 2>&1 || status=$?
  echo "$status $(grep -c update "$work/apt.log") $(grep -c 'install -y' "$work/apt.log" || true)"
}
# Rows: name | locked times | timeout | error | status, updates, installs
while IFS='|' read -r name times timeout error expected; do
  got=$(locked "$times" "$timeout" "$error")
  [[ "$got" == "$expected" ]] || fail "$name: status, updates, installs $got, not $expected ($(cat "$work/out"))"
done <<'ROWS'
the lists free at once|0|600||0 1 1
the lists locked twice, then free|2|600||0 3 1
the lists locked past the timeout|1000|0||1 1 0
another failure of update is no lock to wait for|1|600|Temporary failure resolving deb.debian.org|1 1 0
ROWS
# dpkg's own lock apt waits for itself, told how long.
locked 0 77 >/dev/null
grep -q -- '-o DPkg::Lock::Timeout=77 install' "$work/apt.log" || fail "install does not wait for dpkg's lock: $(cat "$work/apt.log")"
echo PASS
