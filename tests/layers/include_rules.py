#!/usr/bin/env python3
"""Checks the README's table of who may include whom, row by row.

Every C and C++ source, header and resource script of the tree belongs to the
row of its top folder. Each of its #include lines that names a project header
must name its own folder or an entry of the row's last column (`dir/` any
header there, `dir/file.h` that file); in a row that says "the standard
library", every <...> header must be one of the C++ standard library's.

With build folders (Ninja builds that have been built), it also reads the
headers the compiler read for every object of those rows, include paths and
macros resolved, and fails when one belongs to Qt, Win32 or Emscripten.

Usage: include_rules.py SOURCE_DIR [BUILD_DIR ...]
Exits 1 and names each broken row, file, line and header.
"""
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".rc", ".h.in")
SKIPPED_DIRS = {".git", "node_modules"}
STANDARD_LIBRARY = "the standard library"

CXX_STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
concepts condition_variable coroutine deque exception execution filesystem format
forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
istream iterator latch limits list locale map memory memory_resource mutex new numbers
numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_rows(readme):
    """The table's rows: (folders, entries, standard_only, any_folder)."""
    rows = []
    in_table = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("| folder | what it holds | may include |"):
                in_table = True
                continue
            if not in_table:
                continue
            if not line.startswith("|"):
                break
            if line.startswith("|---"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
            if len(cells) != 3:
                raise SystemExit(f"{readme}: a row of the include table has {len(cells)} cells: {line}")
            folders = re.findall(r"`([^`]+/)`", cells[0])
            last = cells[2]
            entries = [e for e in re.findall(r"`([^`]+)`", last) if "/" in e]
            rows.append({
                "folders": folders,
                "entries": entries,
                "standard_only": STANDARD_LIBRARY in last,
                "any": last == "any folder",
                "text": last,
            })
    if not rows:
        raise SystemExit(f"{readme}: no table of who may include whom")
    return rows


def row_of(rows, path):
    top = path.split("/", 1)[0] + "/"
    for row in rows:
        if top in row["folders"]:
            return row, top
    return None, top


def allowed(row, own, header):
    if row["any"] or header.startswith(own):
        return True
    for entry in row["entries"]:
        if entry.endswith("/") and header.startswith(entry):
            return True
        if header == entry:
            return True
    return False


def is_project_header(rows, header, including_dir, source_dir):
    """A quoted or angled name that is a path in the tree (or one of its
    generated headers, such as res/settings.h from res/settings.h.in)."""
    top = header.split("/", 1)[0] + "/"
    if "/" in header and any(top in row["folders"] for row in rows):
        return True
    return os.path.exists(os.path.join(source_dir, including_dir, header))


def check_sources(source_dir, rows):
    problems = []
    for dirpath, dirnames, filenames in os.walk(source_dir):
        rel_dir = os.path.relpath(dirpath, source_dir)
        dirnames[:] = [d for d in dirnames if d not in SKIPPED_DIRS and
                       not (rel_dir == "." and d.startswith("build"))]
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(rel_dir, name))
            if "/" not in path:
                problems.append(f"{path}: a source at the top of the tree, in no row")
                continue
            row, own = row_of(rows, path)
            if row is None:
                problems.append(f"{path}: the table has no row for {own}")
                continue
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    if is_project_header(rows, header, os.path.dirname(path), source_dir):
                        if "/" not in header or header.startswith("."):
                            continue  # beside the including file: its own folder
                        if allowed(row, own, header):
                            continue
                        problems.append(f"{path}:{number}: includes {header}, which the row of "
                                        f"{own} does not name ({row['text']})")
                    elif row["standard_only"] and header not in CXX_STANDARD_HEADERS:
                        problems.append(f"{path}:{number}: includes <{header}>, not of the standard "
                                        f"library, which is all the row of {own} allows")
    return problems


def toolkit_of(header):
    parts = header.replace("\\", "/").split("/")
    base = parts[-1].lower()
    if any(p.lower() == "qt6" or re.match(r"^Qt[A-Z]", p) for p in parts) or re.match(r"^Q[A-Z]", parts[-1]):
        return "Qt"
    if base in {"windows.h", "winuser.h", "wingdi.h", "commctrl.h"}:
        return "Win32"
    if base in {"emscripten.h", "html5.h"} or (len(parts) > 1 and parts[-2] == "emscripten"):
        return "Emscripten"
    return None


def check_build(source_dir, build_dir, rows):
    """Headers the compiler read, for every object of a standard-library row."""
    try:
        deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], check=True,
                              capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        return [f"{build_dir}: cannot read the compiler's record of headers: {error}"]
    source_dir = os.path.realpath(source_dir)
    problems = []
    objects = 0
    source = None
    for line in deps.splitlines():
        if line and not line.startswith(" "):
            source = None
            first = True
            continue
        header = line.strip()
        if not header:
            continue
        if first:
            first = False
            full = os.path.realpath(os.path.join(build_dir, header))
            if full.startswith(source_dir + "/"):
                rel = os.path.relpath(full, source_dir)
                row, _ = row_of(rows, rel)
                if row is not None and row["standard_only"]:
                    source = rel
                    objects += 1
            continue
        if source is None:
            continue
        toolkit = toolkit_of(header)
        if toolkit:
            problems.append(f"{build_dir}: {source} reads {header}, a header of {toolkit}")
    if objects == 0:
        problems.append(f"{build_dir}: no object of geometry/, viewer/ or shell/ has been built there")
    else:
        print(f"{build_dir}: {objects} objects of the standard-library rows, no toolkit header read")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    source_dir = argv[1]
    rows = read_rows(os.path.join(source_dir, "README.md"))
    problems = check_sources(source_dir, rows)
    for build_dir in argv[2:]:
        problems += check_build(source_dir, build_dir, rows)
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    if problems:
        return 1
    print(f"PASS: {len(rows)} rows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
