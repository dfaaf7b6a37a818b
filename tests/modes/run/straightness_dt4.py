#!/usr/bin/python3
"""A model of the straightness ".dt4" file and its text export, from the file
family's description: a 1187-byte header of short strings (length byte, then
the text, spare bytes zero) beginning with "MACHINE_DATA_NEW_VERSION", the
variant at offset 91, then a 32-bit point count and 24 bytes per point
(position, vertical and horizontal deviation as little-endian doubles; the
deviations in thousandths of the base unit).

  write FILE VARIANT P,XA,XR ...   writes a file (XA, XR as stored)
  read FILE                        prints the variant, then one "P XA XR" line per point
  export FILE SUFFIX P,XA,XR ...   writes the export with the test's header texts
                                   (values as shown, deviation suffix µm)
  view3d P,XA,XR ...               prints the 3D chart's measured points, one "X Y Z"
                                   line each: position (mm) and the deviations (µm)
                                   from the line through the first and the last
                                   point, each times 100 and rounded
"""
import struct
import sys

HEADER = 1187
FIELDS = {  # offset, maximum length
    "signature": (0, 24), "variant": (91, 9), "machine": (101, 100), "serial": (202, 100),
    "operator": (303, 100), "firm": (404, 100), "date": (505, 50), "axis": (556, 20),
    "air": (577, 20), "material": (598, 20), "humidity": (619, 20), "pressure": (640, 20),
    "reference": (661, 20),
}
NOTES = [682, 783, 884, 985, 1086]
TEXTS = {"machine": "Mill", "serial": "S-1", "operator": "Nowak", "firm": "Firma", "date": "2024-03-05",
         "axis": "X", "air": "20.0", "material": "20.1", "humidity": "45", "pressure": "1013", "reference": "20"}
NOTE_TEXTS = ["first note", "", "third note", "", ""]


def put(buf, offset, size, text):
    data = text.encode("cp1250")[:size]
    buf[offset] = len(data)
    buf[offset + 1:offset + 1 + len(data)] = data


def write(path, variant, points):
    head = bytearray(HEADER)
    put(head, 0, 24, "MACHINE_DATA_NEW_VERSION")
    put(head, 91, 9, variant)
    for name, text in TEXTS.items():
        put(head, *FIELDS[name], text)
    for offset, text in zip(NOTES, NOTE_TEXTS):
        put(head, offset, 100, text)
    body = struct.pack("<i", len(points)) + b"".join(struct.pack("<3d", *p) for p in points)
    with open(path, "wb") as f:
        f.write(bytes(head) + body)


def read(path):
    data = open(path, "rb").read()
    assert data[1:25] == b"MACHINE_DATA_NEW_VERSION"
    n = data[91]
    print(data[92:92 + n].decode("cp1250"))
    count, = struct.unpack_from("<i", data, HEADER)
    for i in range(count):
        print("%.12g %.12g %.12g" % struct.unpack_from("<3d", data, HEADER + 4 + 24 * i))
    assert len(data) == HEADER + 4 + 24 * count


def export(path, points):
    keys = [("Machine", "machine"), ("Serial no.", "serial"), ("Operator", "operator"), ("Company", "firm"),
            ("Date", "date"), ("Axis", "axis"), ("Air temperature", "air"), ("Material temperature", "material"),
            ("Humidity", "humidity"), ("Pressure", "pressure"), ("Reference temperature", "reference")]
    lines = ["%s: %s" % (label, TEXTS[name]) for label, name in keys]
    lines.append("Notes: ")
    lines += [n for n in NOTE_TEXTS if n]
    lines.append("No.\tDistance [ mm]\tHv [\u00b5m]\tHh [\u00b5m]")
    for i, (p, xa, xr) in enumerate(points):
        lines.append("%d.\t%s\t%s\t%s" % (i, p, xa, xr))
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1250"))


def view3d(points):
    x0, a0, r0 = points[0]
    xn, an, rn = points[-1]
    for x, a, r in points:
        t = (x - x0) / (xn - x0)
        print("%d %d %d" % (round(100 * x), round(100 * (a - a0 - t * (an - a0))), round(100 * (r - r0 - t * (rn - r0)))))


def parse(args):
    return [tuple(float(v) if cmd != "export" else v for v in a.split(",")) for a in args]


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], sys.argv[3], [tuple(float(v) for v in a.split(",")) for a in sys.argv[4:]])
    elif cmd == "read":
        read(sys.argv[2])
    elif cmd == "export":
        export(sys.argv[2], [tuple(a.split(",")) for a in sys.argv[3:]])
    elif cmd == "view3d":
        view3d([tuple(float(v) for v in a.split(",")) for a in sys.argv[2:]])
