# Sourced by the tests of the tree's own scripts: a scratch folder, $work,
# removed when the test ends, and fail, which says what went wrong and stops.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
