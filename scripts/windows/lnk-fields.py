#!/usr/bin/env python3
"""Prints a Windows shortcut's target path and working folder, tab-separated:
   lnk-fields.py FILE.lnk
(the Shell Link binary format: header, optional ID list, optional link info
with the local base path, then the counted strings)."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
IS_UNICODE = 0x80


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("mbcs" if sys.platform == "win32" else "latin-1")


def main(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        sys.exit("not a shortcut: " + path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base, _, _ = struct.unpack_from("<7I", data, at)
        if info_flags & 1:
            if header >= 0x24:
                target = c_string(data, at + struct.unpack_from("<I", data, at + 0x1C)[0], True)
            else:
                target = c_string(data, at + base, False)
        at += size
    wide = bool(flags & IS_UNICODE)
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            length = count * 2 if wide else count
            raw = data[at:at + length]
            text = raw.decode("utf-16-le") if wide else raw.decode("latin-1")
            strings[flag] = text.rstrip("\0")
            at += length
    print(target + "\t" + strings.get(HAS_WORKING_DIR, ""))


if __name__ == "__main__":
    main(sys.argv[1])
