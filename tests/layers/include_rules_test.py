#!/usr/bin/env python3
"""The include check against faults put into a scratch tree, one a row: each
tree holds the real README and one source file; the check must name the
file and line of each fault, and pass the sound cases.

Usage: include_rules_test.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_rules.py")

# name, file, its text, expected: None (passes) or a part of the failure
CASES = [
    ("shell includes a backend header", "shell/x.cpp",
     '#include "platform/qt/qt_backend.h"\n', "shell/x.cpp:1: includes platform/qt/qt_backend.h"),
    ("shell includes a toolkit", "shell/x.cpp",
     '#include "platform/framework.h"\n#include <QWidget>\n', "shell/x.cpp:2: includes <QWidget>"),
    ("shell includes windows.h", "shell/x.h", "#include <windows.h>\n", "shell/x.h:1: includes <windows.h>"),
    ("geometry includes the viewer", "geometry/x.cpp",
     '#include <cstdint>\n#include "viewer/frame.h"\n', "geometry/x.cpp:2: includes viewer/frame.h"),
    ("geometry includes a library", "geometry/x.h", "#include <gmp.h>\n", "geometry/x.h:1: includes <gmp.h>"),
    ("viewer includes the platform", "viewer/x.cpp",
     '#include "platform/framework.h"\n', "viewer/x.cpp:1: includes platform/framework.h"),
    ("platform includes a viewer handler header", "platform/none/x.cpp",
     '#include "viewer/bars.h"\n', "platform/none/x.cpp:1: includes viewer/bars.h"),
    ("platform includes the resource ids", "platform/qt/x.cpp",
     '#include "res/resource.h"\n', "platform/qt/x.cpp:1: includes res/resource.h"),
    ("res includes a viewer header beyond the ids", "res/x.h",
     '#include "viewer/bars.h"\n', "res/x.h:1: includes viewer/bars.h"),
    ("tools include the platform", "tools/x.cpp",
     '#include "platform/framework.h"\n', "tools/x.cpp:1: includes platform/framework.h"),
    ("a folder the table lacks", "extra/x.cpp", "#include <vector>\n", "the table has no row for extra/"),
    # Sound cases.
    ("geometry includes itself and the standard library", "geometry/x.cpp",
     '#include "geometry/trig.h"\n#include <bit>\n#include <cstdint>\n', None),
    ("the shell includes what its row names", "shell/x.cpp",
     '#include "platform/framework.h"\n#include "res/resource.h"\n#include "res/settings.h"\n'
     '#include "viewer/controls.h"\n#include <optional>\n', None),
    ("the Win32 backend includes its toolkit", "platform/win32/x.cpp",
     '#include <windows.h>\n#include "platform/framework.h"\n#include "viewer/software_canvas.h"\n', None),
    ("tests include anything", "tests/x/x.cpp",
     '#include "platform/qt/qt_backend.h"\n#include <QtTest>\n', None),
    ("res includes the viewer's control ids", "res/x.h", '#include "viewer/control_ids.h"\n', None),
]


def main(argv):
    readme = os.path.join(argv[1], "README.md")
    failures = 0
    for name, path, text, expected in CASES:
        with tempfile.TemporaryDirectory() as tree:
            shutil.copy(readme, os.path.join(tree, "README.md"))
            os.makedirs(os.path.join(tree, os.path.dirname(path)))
            with open(os.path.join(tree, path), "w") as f:
                f.write(text)
            run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
            if expected is None:
                ok = run.returncode == 0
            else:
                ok = run.returncode == 1 and expected in run.stderr
            print(f"{'ok  ' if ok else 'FAIL'} {name}")
            if not ok:
                failures += 1
                print(f"     exit {run.returncode}; stderr: {run.stderr.strip()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
