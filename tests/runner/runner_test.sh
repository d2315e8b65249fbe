#!/usr/bin/env bash
# ./test on a scratch copy of the tree whose suite scripts are stand-ins that
# log their name: it runs every listed suite in order, and a suite that is
# missing, not executable or failing stops it with a message naming the suite.
# Usage: runner_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/scratch.sh"

mapfile -t suites < <("$source_dir/test" --list)
[[ ${#suites[@]} -ge 1 ]] || fail "./test --list names no suite"

# A fresh copy: ./test, a stand-in installer, and a stand-in for every suite
# that appends its name to run.log and exits with the status in FAIL_SUITE.
fresh() {
  local suite
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts"
  cp "$source_dir/test" "$work/tree/test"
  printf '#!/usr/bin/env bash\necho installer >>"%s/tree/run.log"\n' "$work" >"$work/tree/scripts/install-packages.sh"
  chmod +x "$work/tree/scripts/install-packages.sh"
  for suite in "${suites[@]}"; do
    mkdir -p "$work/tree/$(dirname "$suite")"
    cat >"$work/tree/$suite" <<STUB
#!/usr/bin/env bash
echo "$suite" >>"$work/tree/run.log"
[[ "\${FAIL_SUITE:-}" != "$suite" ]]
STUB
    chmod +x "$work/tree/$suite"
  done
  : >"$work/tree/run.log"
}

# Every suite present: each runs once, in the listed order, after the installer.
fresh
"$work/tree/test" >"$work/out" 2>&1 || fail "./test failed with every suite present: $(cat "$work/out")"
diff <(printf '%s\n' installer "${suites[@]}") "$work/tree/run.log" >/dev/null ||
  fail "the suites ran as $(tr '\n' ' ' <"$work/tree/run.log")"
grep -qx 'All test suites passed.' "$work/out" || fail "no closing line on success"

# Each suite in turn missing, not executable, a folder, or failing.
for suite in "${suites[@]}"; do
  for fault in missing not-executable folder failing; do
    fresh
    case "$fault" in
      missing) rm "$work/tree/$suite" ;;
      not-executable) chmod -x "$work/tree/$suite" ;;
      folder) rm "$work/tree/$suite" && mkdir "$work/tree/$suite" ;;
      failing) ;;
    esac
    status=0
    FAIL_SUITE=$([[ "$fault" == failing ]] && echo "$suite" || true) \
      "$work/tree/test" >"$work/out" 2>&1 || status=$?
    [[ "$status" -ne 0 ]] || fail "$suite $fault: ./test exited 0"
    grep -q "$suite" "$work/out" || fail "$suite $fault: the message does not name it: $(cat "$work/out")"
    if grep -q 'All test suites passed' "$work/out"; then fail "$suite $fault: reported success"; fi
    if [[ "$fault" != failing ]] && [[ -s "$work/tree/run.log" ]]; then
      fail "$suite $fault: something ran before the check: $(tr '\n' ' ' <"$work/tree/run.log")"
    fi
    if [[ "$fault" == failing ]] && [[ "$(tail -n1 "$work/tree/run.log")" != "$suite" ]]; then
      fail "$suite failing: suites after it still ran"
    fi
  done
done
echo PASS
