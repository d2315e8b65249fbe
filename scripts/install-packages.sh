#!/usr/bin/env bash
# Installs the Debian packages of the named lists that are missing.
#
#   scripts/install-packages.sh        packages-run.txt and packages.txt (./test)
#   scripts/install-packages.sh run    packages-run.txt only (./run)
#   scripts/install-packages.sh web    packages-run.txt and packages-web.txt (./run web)
#   scripts/install-packages.sh bench  both, and packages-bench.txt (./bench/run)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
case "${1:-all}" in
  run) lists=("$here/packages-run.txt") ;;
  web) lists=("$here/packages-run.txt" "$here/packages-web.txt") ;;
  all) lists=("$here/packages-run.txt" "$here/packages.txt") ;;
  bench) lists=("$here/packages-run.txt" "$here/packages.txt" "$here/packages-bench.txt") ;;
  *) echo "usage: scripts/install-packages.sh [run|web|all|bench]" >&2; exit 2 ;;
esac
for list in "${lists[@]}"; do
  [[ -r "$list" ]] || { echo "install-packages.sh: cannot read the package list $list" >&2; exit 1; }
done
mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')

# A line is a package name, optionally followed by `command:NAME`: then a NAME
# already on PATH (say, npm from a Node.js installed outside Debian, which
# Debian's npm package conflicts with) stands for the package.
missing=()
for line in "${wanted[@]}"; do
  read -r pkg provides _ <<<"$line"
  if [[ "$provides" == command:* ]] && command -v "${provides#command:}" >/dev/null 2>&1; then
    continue
  fi
  status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
  [[ "$status" == installed ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ "$(id -u)" -eq 0 ]] || sudo_cmd=(sudo)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
# Another install running (unattended-upgrades, a second ./test) holds the
# package manager's locks: wait for it (APT_LOCK_TIMEOUT seconds, default 600)
# rather than fail at once. apt waits for dpkg's lock itself; the lock of the
# package lists, which `apt-get update` takes, it does not wait for, so that
# one is retried here.
timeout="${APT_LOCK_TIMEOUT:-600}"
lock_wait=(-o "DPkg::Lock::Timeout=$timeout")
deadline=$((SECONDS + timeout))
until said="$("${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -q 2>&1)"; do
  if [[ "$said" != *"Could not get lock"* || $SECONDS -ge $deadline ]]; then
    echo "$said" >&2
    echo "install-packages.sh: apt-get update failed" >&2
    exit 1
  fi
  echo "install-packages.sh: another package manager holds the lock; waiting" >&2
  sleep 5
done
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
