#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_resources: the compiled resource script and
damaged copies of it, each broken in one place a reader must refuse.

    fuzz/make_resource_seeds.py build/res/hypercube.res fuzz/corpus/resources
"""
import struct
import sys
from pathlib import Path


def entries(data):
    """(header offset, data offset, data size, type, name) of each entry; the
    script names everything by ordinal."""
    out, pos = [], 0
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, name = struct.unpack_from("<H", data, pos + 10)[0], struct.unpack_from("<H", data, pos + 14)[0]
        out.append((pos, pos + header, size, kind, name))
        pos = (pos + header + size + 3) & ~3
    return out


def find(data, kind, name):
    for entry in entries(data):
        if entry[3] == kind and entry[4] == name:
            return entry
    raise SystemExit(f"no entry of type {kind} named {name} in the compiled script")


def patched(data, kind, name, offset, fmt, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, find(data, kind, name)[1] + offset, value)
    return bytes(out)


def main():
    source, folder = Path(sys.argv[1]), Path(sys.argv[2])
    data = source.read_bytes()
    folder.mkdir(parents=True, exist_ok=True)
    group = find(data, 14, 128)
    first_icon = struct.unpack_from("<H", data, group[1] + 6 + 12)[0]
    seeds = {
        "compiled_script.res": data,
        "empty_entry_only.res": data[:32],
        "cut_in_the_main_dialog.res": data[: find(data, 5, 102)[1] + 100],
        # Image 2 of the group names the icon that image 1 names.
        "group_names_one_icon_twice.res": patched(data, 14, 128, 6 + 14 + 12, "<H", first_icon),
        "group_of_65535_images.res": patched(data, 14, 128, 4, "<H", 0xFFFF),
        "bitmap_16384_wide.res": patched(data, 2, 138, 4, "<I", 16384),
        "bitmap_32768_tall_top_down.res": patched(data, 2, 138, 8, "<i", -32768),
        "icon_odd_height.res": patched(data, 3, 1, 8, "<I", 33),
        "main_dialog_200_controls.res": patched(data, 5, 102, 16, "<H", 200),
        "string_101_too_long.res": patched(data, 6, 7, 10, "<H", 0x7FFF),
        "bitmap_header_size_huge.res": bytes(data[: find(data, 2, 138)[0] + 4]) + struct.pack("<I", 0xFFFFFFFF)
        + bytes(data[find(data, 2, 138)[0] + 8 :]),
    }
    for name, content in seeds.items():
        (folder / name).write_bytes(content)


if __name__ == "__main__":
    main()
