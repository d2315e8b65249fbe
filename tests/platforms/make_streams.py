#!/usr/bin/env python3
"""Writes the random event streams of the comparison of platforms: COUNT
events files in FOLDER, the same for a given seed on any machine. They mix
long thumb drags across the whole range of a bar, hostile 16-bit thumb
positions, arrow steps, trough clicks, high codes, foreign bar ids, the
buttons and the reset; one stream in twenty holds thousands of turns."""
import random
import sys

ROTATION_BARS = [1000, 1001, 1003, 1004, 1005, 1006]
TRS = 1008
BUTTONS = [1002, 1007, 1009, 1010]


def drag(r, out):
    """A thumb dragged across much of the range, a few units per message."""
    bar = r.choice(ROTATION_BARS + [TRS])
    low, high = (-470, 470) if bar == TRS else (0, 720)
    pos = r.randint(low, high)
    target = r.randint(low, high)
    while pos != target:
        step = min(abs(target - pos), r.randint(1, 12))
        pos += step if target > pos else -step
        out.append(f"scroll {bar} SB_THUMBTRACK {pos}")
    out.append(f"scroll {bar} SB_THUMBPOSITION {pos}")
    out.append(f"scroll {bar} SB_ENDSCROLL 0")


def hostile(r, out):
    """Thumb positions anywhere a 16-bit field can carry, signed or not."""
    for _ in range(r.randint(1, 8)):
        bar = r.choice(ROTATION_BARS + [TRS])
        code = r.choice(["SB_THUMBTRACK", "SB_THUMBPOSITION"])
        out.append(f"scroll {bar} {code} {r.randint(-32768, 65535)}")


def arrows(r, out):
    bar = r.choice(ROTATION_BARS + [TRS])
    code = r.choice(["SB_LINEUP", "SB_LINEDOWN"])
    for _ in range(r.randint(1, 60)):
        out.append(f"scroll {bar} {code} 0")
    out.append(f"scroll {bar} SB_ENDSCROLL 0")


def other(r, out):
    kind = r.randrange(5)
    if kind == 0:
        out.append(f"click {r.choice(BUTTONS)}")
    elif kind == 1:
        out.append(f"scroll {r.choice(ROTATION_BARS + [TRS])} {r.choice([2, 3, 6, 7, 8, 9, 4096])} {r.randint(-5, 5)}")
    elif kind == 2:
        out.append(f"scroll {r.choice(['none', '999', '1002', '65535'])} SB_LINEDOWN 0")
    elif kind == 3:
        out.append("paint")
    else:
        out.append(f"scroll {r.choice(ROTATION_BARS)} SB_THUMBTRACK {r.randint(0, 720)}")


def stream(r, long_one):
    out = []
    limit = r.randint(3000, 4000) if long_one else r.randint(40, 250)
    while len(out) < limit:
        choice = r.random()
        if choice < 0.35:
            drag(r, out)
        elif choice < 0.55:
            hostile(r, out)
        elif choice < 0.8:
            arrows(r, out)
        else:
            other(r, out)
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_streams.py FOLDER COUNT SEED")
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    r = random.Random(seed)
    for i in range(count):
        lines = stream(r, i % 20 == 19)
        with open(f"{folder}/stream-{i:04d}.events", "w", encoding="ascii", newline="\n") as f:
            f.write(f"# random stream {i} of seed {seed}\n")
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
