#!/usr/bin/env python3
"""Prints the working folder ("Start in") of a Windows shortcut (.lnk).

usage: lnk_working_folder.py FILE

Reads the Shell Link binary format ([MS-SHLLINK]): the header's link flags
say which parts follow (the item id list, the link info, then the strings
in a fixed order), and the working folder is one of the strings. Prints
nothing when the shortcut has none; fails on a file that is not a shortcut.
"""
import struct
import sys

HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
IS_UNICODE = 0x80
# The strings in the order in which they follow, with their flags.
STRINGS = [("name", 0x04), ("relative path", 0x08), ("working folder", 0x10),
           ("arguments", 0x20), ("icon location", 0x40)]


def working_folder(data):
    header_size, = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        raise ValueError("not a shortcut")
    flags, = struct.unpack_from("<I", data, 0x14)
    at = header_size
    if flags & HAS_ID_LIST:
        size, = struct.unpack_from("<H", data, at)
        at += 2 + size
    if flags & HAS_LINK_INFO:
        size, = struct.unpack_from("<I", data, at)
        at += size
    width = 2 if flags & IS_UNICODE else 1
    for name, flag in STRINGS:
        if not flags & flag:
            continue
        count, = struct.unpack_from("<H", data, at)
        text = data[at + 2:at + 2 + count * width]
        at += 2 + count * width
        if name == "working folder":
            # Wine counts a terminating NUL among the characters; Windows
            # does not.
            return text.decode("utf-16-le" if width == 2 else "cp1252").rstrip("\0")
    return ""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    with open(sys.argv[1], "rb") as f:
        print(working_folder(f.read()))


if __name__ == "__main__":
    main()
