#!/usr/bin/env bash
# The shell compiles unchanged on both platforms only while it includes the
# platform interface, the viewer, the resource ids, the build settings and the
# standard library:
# never a backend header, a toolkit header or <windows.h>.
# Usage: shell_includes_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -n 's/^[0-9]*:#include [<"]\([^>"]*\)[>"].*/\1/p' <<<"${line#*:}")
  case "$header" in
    platform/framework.h | viewer/*.h | res/resource.h | res/settings.h | shell/*.h) ;;
    *)
      # Standard C++ headers are lower-case names without a directory.
      if [[ ! "$header" =~ ^[a-z_]+$ ]]; then
        echo "FAIL: $file includes $header" >&2
        status=1
      fi
      ;;
  esac
done < <(grep -n '^#include' shell/*.h shell/*.cpp)
[[ $status == 0 ]] && echo PASS
exit $status
