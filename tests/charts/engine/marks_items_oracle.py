#!/usr/bin/python3
"""Reads the bytes of a series marks' "Items" (hex on stdin) as the component
stream lays them out and prints one line per entry: the property names and
values in order, "-" for an entry without properties. Exit 1 on bytes that do
not follow the layout (count, then list begin 0x01 ... list end 0x00)."""
import struct
import sys

data = bytes.fromhex(sys.stdin.read().strip())
pos = 0


def take(n):
    global pos
    if pos + n > len(data):
        sys.exit("truncated")
    chunk = data[pos:pos + n]
    pos += n
    return chunk


def value():
    kind = take(1)[0]
    if kind == 2:
        return str(struct.unpack("<b", take(1))[0])
    if kind == 3:
        return str(struct.unpack("<h", take(2))[0])
    if kind == 4:
        return str(struct.unpack("<i", take(4))[0])
    if kind in (6, 7):  # string, identifier: length byte
        return repr(take(take(1)[0]).decode("latin-1"))
    if kind == 8:
        return "False"
    if kind == 9:
        return "True"
    sys.exit("value type %d" % kind)


count = struct.unpack("<i", take(4))[0]
for _ in range(count):
    if take(1)[0] != 1:
        sys.exit("no list begin")
    props = []
    while data[pos:pos + 1] != b"\x00":
        name = take(take(1)[0]).decode("ascii")
        props.append("%s=%s" % (name, value()))
    take(1)
    print(" ".join(props) if props else "-")
if pos != len(data):
    sys.exit("bytes left")
