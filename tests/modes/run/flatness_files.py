#!/usr/bin/python3
"""A model of the flatness-family files (".dt5", ".dt8", ".dt6") and their
text export, from the file family's description: a 1187-byte header of short
strings beginning with "MACHINE_DATA_NEW_VERSION", a little-endian Int32 line
count and per line an Int32 point count and 24 bytes per point (position,
vertical and horizontal deviation as doubles, the deviations in thousandths of
the base unit), then a 256-byte trailer (length byte and text). The old layout
has a 646-byte header, the method as one byte and the two line counts as Int32
before the lines.

  write FILE TRAILER L:P,XA,XR ...     writes a file (XA, XR as stored; L the line)
  writevariant FILE VARIANT TRAILER L:P,XA,XR ...
                                       the same with the header's variant text
  variant FILE                         prints the header's variant text
  header FILE                          prints the header's machine, operator, date,
                                       air temperature, one a line
  writeold FILE M H V L:P,XA,XR ...    writes an old-layout file
  writeoldcycles FILE L:P,XA,XR ...    writes lines after an old header, no trailer
  read FILE                            prints the trailer, the line count, then
                                       "L P XA XR" per point (as stored)
  export FILE KIND H V L:P,XA[,XR] ... writes the export with the test's texts
                                       (values as shown; KIND 0 envelope, 1 grid,
                                       wollaston or 3d for two lines; H and V only
                                       for a grid). A line has horizontal values
                                       when the run is 3d or an XR of it is not 0;
                                       when any has, every line takes an Hh column,
                                       "--" in it for a line without them.
"""
import struct
import sys

HEADER = 1187
OLD_HEADER = 646
TRAILER = 256


def put(buf, offset, size, text):
    data = text.encode("cp1250")[:size]
    buf[offset] = len(data)
    buf[offset + 1:offset + 1 + len(data)] = data


def lines_of(args, fields):
    lines = {}
    count = 0
    for a in args:
        line, values = a.split(":")
        line = int(line)
        count = max(count, line + 1)
        lines.setdefault(line, []).append(tuple(values.split(",")[:fields]))
    return [lines.get(i, []) for i in range(count)]


def packed_lines(lines):
    out = struct.pack("<i", len(lines))
    for pts in lines:
        out += struct.pack("<i", len(pts))
        for p in pts:
            out += struct.pack("<3d", *(float(v) for v in p))
    return out


def write(path, trailer, args, variant=""):
    header = bytearray(HEADER)
    put(header, 0, 24, "MACHINE_DATA_NEW_VERSION")
    put(header, 91, 9, variant)
    put(header, 101, 100, "Plate")
    t = bytearray(TRAILER)
    put(t, 0, 255, trailer)
    open(path, "wb").write(bytes(header) + packed_lines(lines_of(args, 3)) + bytes(t))


def text_at(data, offset):
    return data[offset + 1:offset + 1 + data[offset]].decode("cp1250")


def variant(path):
    data = open(path, "rb").read()
    assert data[1:25] == b"MACHINE_DATA_NEW_VERSION"
    print(text_at(data, 91))


def header(path):
    data = open(path, "rb").read()
    assert data[1:25] == b"MACHINE_DATA_NEW_VERSION"
    for offset in (101, 303, 505, 577):  # machine, operator, date, air temperature
        sys.stdout.buffer.write((text_at(data, offset) + "\n").encode("utf-8"))


def writeold(path, method, h, v, args):
    header = bytearray(OLD_HEADER)
    put(header, 0, 50, "Old plate")
    out = bytes(header) + struct.pack("<B", int(method)) + struct.pack("<ii", int(h), int(v))
    open(path, "wb").write(out + packed_lines(lines_of(args, 3)))


def writeoldcycles(path, args):
    header = bytearray(OLD_HEADER)
    put(header, 0, 50, "Old plate")
    open(path, "wb").write(bytes(header) + packed_lines(lines_of(args, 3)))


def read(path):
    data = open(path, "rb").read()
    assert data[1:25] == b"MACHINE_DATA_NEW_VERSION"
    pos = HEADER
    (count,) = struct.unpack_from("<i", data, pos)
    pos += 4
    rows = []
    for line in range(count):
        (n,) = struct.unpack_from("<i", data, pos)
        pos += 4
        for _ in range(n):
            rows.append("%d %r %r %r" % ((line,) + struct.unpack_from("<3d", data, pos)))
            pos += 24
    assert len(data) == pos + TRAILER
    print(data[pos + 1:pos + 1 + data[pos]].decode("cp1250"))
    print(count)
    for r in rows:
        print(r)


def export(path, kind, h, v, args):
    # kind: "0" envelope map, "1" grid map, "wollaston" or "3d" for the two
    # lines of parallelism and squareness.
    two_lines = kind in ("wollaston", "3d")
    grid = kind == "1"
    given = lines_of(args, 3)
    # The lines the layout lays out, and any further line holding points.
    laid = 2 if two_lines else int(h) + int(v) if grid else 8
    count = max([laid] + [i + 1 for i, l in enumerate(given) if l])
    lines = [given[i] if i < len(given) else [] for i in range(count)]
    # Only the 3D optics measure a horizontal deviation; the others leave 0.
    has_h = [kind == "3d" or any(len(p) > 2 and float(p[2]) != 0 for p in l) for l in lines]
    horizontal = any(has_h)
    if two_lines:
        out = ["Method: " + ("3D optics" if kind == "3d" else "Wollaston")]
    else:
        out = ["Method: " + ("Grid" if grid else "Envelope")]
    if grid:
        out += ["Horizontal lines: " + h, "Vertical lines: " + v]
    out += ["Machine: Plate", "Serial no.: ", "Operator: Nowak", "Company: ", "Date: 2024-03-05", "Axis: ",
            "Air temperature: ", "Material temperature: ", "Humidity: ", "Pressure: ", "Reference temperature: ",
            "Notes: ", "one note"]
    # Each line takes a position and a deviation column (the 3D optics a
    # second deviation column) and one empty column; its number stands above
    # its position column.
    width = 3 if horizontal else 2
    out.append("Cycle\t" + ("\t" * width).join("%d\t" % (n + 1) for n in range(count)))
    title = "Distance [mm]\tHv [\u00b5m]" + ("\tHh [\u00b5m]" if horizontal else "")
    out.append("No.\t" + "\t\t".join(title for _ in lines))
    def cell(n, l, r):
        if r >= len(l):
            return "\t".join(["--"] * width)
        p = l[r]
        shown = [p[0], p[1]]
        if horizontal:
            shown.append(p[2] if has_h[n] else "--")
        return "\t".join(shown)

    for r in range(max(len(l) for l in lines)):
        cells = [cell(n, l, r) for n, l in enumerate(lines)]
        out.append("%d.\t" % r + "\t\t".join(cells))
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in out).encode("cp1250"))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == "writevariant":
        write(sys.argv[2], sys.argv[4], sys.argv[5:], sys.argv[3])
    elif cmd == "variant":
        variant(sys.argv[2])
    elif cmd == "header":
        header(sys.argv[2])
    elif cmd == "writeold":
        writeold(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
    elif cmd == "writeoldcycles":
        writeoldcycles(sys.argv[2], sys.argv[3:])
    elif cmd == "read":
        read(sys.argv[2])
    elif cmd == "export":
        export(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
