#!/usr/bin/env python3
"""The files of hypercube-render and hypercube-render-batch on one platform:
the rules that hold on Linux, under Wine and under Node.js alike (bad input
refused with exit status 2 and nothing written, all or none, outputs that
are inputs refused, a replaced file's mode kept), and each platform's own
kinds of file (FIFOs, pipes and /dev/stdout named by path; NUL on Windows).

Usage: render_files_test.py PLATFORM RENDER BATCH
PLATFORM is linux, windows or node; RENDER and BATCH are the programs (an
.exe is run under Wine, a .js under Node.js). Each row runs in a fresh
scratch folder, its working directory. Exits non-zero when a row fails.
"""
import os
import stat
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass
from typing import Callable, Optional

PLATFORM, RENDER, BATCH = sys.argv[1], sys.argv[2], sys.argv[3]
ALL = ("linux", "windows", "node")
POSIX = ("linux", "node")  # FIFOs, /dev/stdout, /dev/fd/N


def command(program):
    if program.endswith(".exe"):
        return ["wine", program]
    if program.endswith(".js"):
        return ["node", "--no-experimental-fetch", program]
    return [program]


# The rows read the programs' English messages: the Linux build speaks the
# user's language (the Windows and Node.js builds speak English).
ENGLISH = dict(os.environ, LANGUAGE="", LC_ALL="C.UTF-8")


def run(program, args, stdin=b"", stdout=subprocess.PIPE, timeout=60):
    """Runs the program in the current folder: (status, stdout, stderr)."""
    done = subprocess.run(command(program) + args, input=stdin if stdin is not None else None,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=timeout,
                          env=None if program.endswith(".exe") else ENGLISH)
    out = done.stdout if done.stdout is not None else b""
    return done.returncode, out, done.stderr.decode("utf-8", "replace")


def put(name, data, mode=None):
    os.makedirs(os.path.dirname(name) or ".", exist_ok=True)
    with open(name, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)
    if mode is not None:
        os.chmod(name, mode)


def contents(name):
    with open(name, "rb") as f:
        return f.read()


def names(folder="."):
    found = []
    for root, dirs, files in os.walk(folder):
        for n in dirs + files:
            found.append(os.path.relpath(os.path.join(root, n), folder))
    return sorted(found)


# The state and frame of the events "click 1009" on this platform, written to
# a plain file: what every other way of writing them must give.
EVENTS = "click 1009\n"
REFERENCE = {}


def make_reference():
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        put("ref.events", EVENTS)
        status, _, err = run(RENDER, ["--events", "ref.events", "--state", "ref.json"])
        assert status == 0, err
        REFERENCE["state"] = contents("ref.json")
        os.chdir("/")


def reference(kind):
    return REFERENCE[kind]


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


@dataclass
class Row:
    name: str
    platforms: tuple
    program: str  # "render" or "batch"
    args: list
    status: int
    says: str = ""  # a part of standard error (empty: standard error must be empty)
    stdin: object = b""  # bytes, or a function that gives them
    setup: Callable[[], None] = lambda: None
    check: Callable[[bytes], None] = lambda out: None  # given standard output
    timeout: int = 60
    kept: Optional[list] = None  # the folder's names afterwards (unchanged after a refusal)


# ---- Setups and checks ----------------------------------------------------------

def batch_files():
    put("a.events", "paint\n")
    put("b.events", EVENTS)
    put("sub/a.events", "click 1007\n")
    os.mkdir("out")


def no_outputs(out):
    expect(names("out") == [], f"out/ holds {names('out')}")


def feeder(path, data):
    """Writes `data` into the FIFO once a reader opens it."""
    def feed():
        with open(path, "wb") as f:
            f.write(data)
    thread = threading.Thread(target=feed, daemon=True)
    thread.start()
    return thread


CAUGHT = {}


def drainer(path):
    def drain():
        with open(path, "rb") as f:
            CAUGHT[path] = f.read()
    thread = threading.Thread(target=drain, daemon=True)
    thread.start()
    return thread


def fifo_in():
    put("ref.events", EVENTS)
    os.mkfifo("fifo")
    feeder("fifo", EVENTS.encode())


def fifo_out():
    os.mkfifo("fifo")
    drainer("fifo")


def caught_state(out):
    for _ in range(100):
        if "fifo" in CAUGHT:
            break
        threading.Event().wait(0.1)
    expect(CAUGHT.pop("fifo", None) == reference("state"), "the FIFO's reader got another state")


def state_is(name):
    return lambda out: expect(contents(name) == reference("state"), f"{name} holds another state")


def mode_kept(name, mode):
    """The mode exactly; under Wine, which keeps no group in an access list
    and whose server applies its own umask, the bits of other users exactly,
    the owner's read and write, and no execute."""
    def check(out):
        expect(contents(name) == reference("state"), f"{name} was not replaced")
        got = stat.S_IMODE(os.stat(name).st_mode)
        if PLATFORM == "windows":
            expect(got & 0o007 == mode & 0o007 and got & 0o700 == 0o600 and got & 0o111 == 0,
                   f"{name} has mode {got:o}; others' bits {mode & 0o007:o} wanted, "
                   "owner read and write, no execute")
        else:
            expect(got == mode, f"{name} has mode {got:o}, not {mode:o}")
    return check


LONG = "n" * 250


# ---- The table -------------------------------------------------------------------

ROWS = [
    # The batch keeps the renderer's rules.
    Row("BatchEmptyFolderIsRefused", ALL, "batch", ["list", ""], 2, "must not be empty",
        setup=lambda: (put("hc-empty-folder-row.events", "paint\n"),
                       put("list", "hc-empty-folder-row.events\n")),
        check=lambda out: expect(not os.path.exists("/hc-empty-folder-row.png"),
                                 "the outputs went to /")),
    Row("BatchTwoEntriesOneOutputName", ALL, "batch", ["list", "out"], 2,
        'list:3: "sub/a.events" gives the outputs "a.*", as line 1 does',
        setup=lambda: (batch_files(), put("list", "a.events\nb.events\nsub/a.events\n")),
        check=no_outputs),
    Row("BatchOutputIsAnotherEntrysEventsFile", ALL, "batch", ["list", "out"], 2,
        'list:2: the output "out/b.json" is the events file of line 1',
        setup=lambda: (batch_files(), put("first.events", "paint\n"),
                       os.symlink("../first.events", "out/b.json"),
                       put("list", "first.events\nb.events\n")),
        check=lambda out: expect(contents("first.events") == b"paint\n",
                                 "the events file was overwritten")),
    Row("BatchOutputIsItsOwnEventsFile", ALL, "batch", ["list", "out"], 2,
        'list:1: the output "out/c.json" is the events file of line 1 ("out/c.json")',
        setup=lambda: (batch_files(), put("out/c.json", "paint\n"), put("list", "out/c.json\n")),
        check=lambda out: expect(contents("out/c.json") == b"paint\n",
                                 "the events file was overwritten")),
    Row("BatchOutputIsTheList", ALL, "batch", ["out/l.json", "out"], 2,
        'out/l.json:1: the output "out/l.json" is the list itself',
        setup=lambda: (batch_files(), put("l.events", "paint\n"), put("out/l.json", "l.events\n")),
        check=lambda out: expect(contents("out/l.json") == b"l.events\n", "the list was overwritten")),
    Row("BatchBadSecondEntryWritesNothing", ALL, "batch", ["list", "out"], 2,
        'list:2: bad.events:2: unknown event "wobble"',
        setup=lambda: (batch_files(), put("bad.events", "paint\nwobble\n"),
                       put("list", "a.events\nbad.events\n")),
        check=no_outputs),
    Row("BatchUnwritableSecondOutputWritesNothing", ALL, "batch", ["list", "out"], 1,
        'cannot write "out/b.png"',
        setup=lambda: (batch_files(), os.mkdir("out/b.png"), put("list", "a.events\nb.events\n")),
        check=lambda out: expect(names("out") == ["b.png"], f"out/ holds {names('out')}")),
    Row("BatchEndlessListIsRefusedAtOnce", ("linux", "node"), "batch", ["/dev/zero", "out"], 2,
        "/dev/zero:1: the line is longer than 4096 bytes", setup=batch_files, check=no_outputs,
        timeout=20),
    Row("BatchLongListLineIsRefused", ALL, "batch", ["list", "out"], 2,
        "list:2: the line is longer than 4096 bytes",
        setup=lambda: (batch_files(), put("list", "a.events\n" + "x" * 5000 + "\n")),
        check=no_outputs),
    Row("BatchWritesEveryEntry", ALL, "batch", ["list", "out"], 0, "",
        setup=lambda: (batch_files(), put("list", "a.events\r\n\nb.events\n")),
        check=lambda out: (expect(out.replace(b"\r\n", b"\n") == b"2 events files replayed\n",
                                  f"it said {out!r}"),
                           state_is("out/b.json")(out),
                           expect(names("out") == sorted(f"{n}.{e}" for n in "ab"
                                                         for e in ("json", "link", "png", "svg")),
                                  f"out/ holds {names('out')}"))),

    # Standard input is bytes: a ^Z is a byte of line 3, not the end.
    Row("ControlZInAStartStateOnStandardInput", ALL, "render", ["--start", "-", "--state", "s.json"],
        2, "--start standard input: (the file): is not JSON",
        stdin=lambda: reference("state") + b"\x1a}",
        check=lambda out: expect(not os.path.exists("s.json"), "s.json was written")),
    Row("ControlZInStandardInputIsABadByte", ALL, "render", ["--events", "-", "--state", "s.json"],
        2, 'standard input:3: unknown event "\\x1abogus"',
        stdin=b"paint\nclick 1009\n\x1abogus line\n",
        check=lambda out: expect(not os.path.exists("s.json"), "s.json was written")),

    # A replaced file keeps its permission bits.
    Row("AReplacedFileKeepsMode0600", ALL, "render", ["--events", "e", "--state", "s.json"], 0,
        setup=lambda: (put("e", EVENTS), put("s.json", "old", 0o600)),
        check=mode_kept("s.json", 0o600)),
    Row("AReplacedFileKeepsMode0644", ALL, "render", ["--events", "e", "--state", "s.json"], 0,
        setup=lambda: (put("e", EVENTS), put("s.json", "old", 0o644)),
        check=mode_kept("s.json", 0o644)),
    Row("AReplacedFileKeepsMode0755", POSIX, "render", ["--events", "e", "--state", "s.json"], 0,
        setup=lambda: (put("e", EVENTS), put("s.json", "old", 0o755)),
        check=mode_kept("s.json", 0o755)),

    # The system's null device.
    Row("TheNullDeviceOnWindows", ("windows",), "render", ["--state", "NUL", "--png", "f.png"], 0,
        kept=["f.png"]),
    Row("TheNullDevice", POSIX, "render", ["--state", "/dev/null", "--png", "f.png"], 0,
        kept=["f.png"]),

    # FIFOs and pipes named by path.
    Row("EventsFromAFifo", POSIX, "render", ["--events", "fifo", "--state", "s.json"], 0,
        setup=fifo_in, check=state_is("s.json")),
    Row("EventsFromDevStdinOnAPipe", POSIX, "render", ["--events", "/dev/stdin", "--state", "s.json"],
        0, stdin=EVENTS.encode(), check=state_is("s.json")),
    Row("StateIntoAFifo", POSIX, "render", ["--events", "-", "--state", "fifo"], 0,
        stdin=EVENTS.encode(), setup=fifo_out, check=caught_state),
    Row("StateIntoDevStdoutOnAPipe", POSIX, "render", ["--events", "-", "--state", "/dev/stdout"], 0,
        stdin=EVENTS.encode(),
        check=lambda out: expect(out == reference("state"), "standard output got another state")),

    # A name too long for the file system leaves nothing behind.
    Row("ANameTooLongLeavesNothing", ALL, "render", ["--state", LONG], 1, "cannot write", kept=[]),
]


# /dev/stdout and /dev/fd/1 into a log that standard output appends to, and
# into one the shell emptied.
def log_rows():
    rows = []
    for name in ("/dev/stdout", "/dev/fd/1"):
        short = "DevStdout" if name == "/dev/stdout" else "DevFd1"
        for mode, kept in (("ab", b"header\n"), ("wb", b"")):
            rows.append((f"{short}{'Appends' if mode == 'ab' else 'AfterTruncation'}", name, mode,
                         kept))
    return rows


def run_log_row(path, mode, kept):
    put("log", "header\n")
    put("e", EVENTS)
    # The shell goes on writing after the program, through the same
    # descriptor: its line must follow the state, not overwrite it.
    fd = os.open("log", os.O_WRONLY | (os.O_APPEND if mode == "ab" else os.O_TRUNC))
    try:
        status, _, err = run(RENDER, ["--events", "e", "--state", path], stdout=fd)
        os.write(fd, b"tail\n")
    finally:
        os.close(fd)
    expect(status == 0, f"exit status {status}: {err}")
    got = contents("log")
    expect(got == kept + reference("state") + b"tail\n",
           f"the log holds {len(got)} bytes, {got[:20]!r}..., not {len(kept)} kept and the state")


def run_row(row):
    row.setup()
    before = names()
    program = RENDER if row.program == "render" else BATCH
    stdin = row.stdin() if callable(row.stdin) else row.stdin
    status, out, err = run(program, row.args, stdin=stdin, timeout=row.timeout)
    shown = err if len(err) < 400 else err[:400] + "..."
    expect(status == row.status, f"exit status {status}, not {row.status}; it said: {shown}")
    if row.says:
        expect(row.says in err, f"standard error lacks {row.says!r}: {shown}")
    elif row.status == 0:
        expect(err == "", f"standard error: {err}")
    row.check(out)
    if row.kept is not None:
        expect(names() == sorted(row.kept), f"the folder holds {names()}")
    elif row.status != 0:
        expect(names() == before, f"the folder holds {names()}, not {before}")


def main():
    make_reference()
    failed = 0
    count = 0
    table = [(row.name, lambda row=row: run_row(row)) for row in ROWS if PLATFORM in row.platforms]
    if PLATFORM in POSIX:
        table += [(name, lambda args=(path, mode, kept): run_log_row(*args))
                  for name, path, mode, kept in log_rows()]
    for name, body in table:
        count += 1
        with tempfile.TemporaryDirectory() as folder:
            os.chdir(folder)
            try:
                body()
            except (Failure, subprocess.TimeoutExpired, AssertionError) as e:
                failed += 1
                print(f"FAIL {PLATFORM} {name}: {e}", file=sys.stderr)
            finally:
                os.chdir("/")
                if os.path.exists("/hc-empty-folder-row.png"):
                    os.remove("/hc-empty-folder-row.png")
                    os.remove("/hc-empty-folder-row.json")
    print(f"-- {PLATFORM}: {count - failed} of {count} file cases pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
