#!/usr/bin/python3
"""Writes and reads the point files of the FFT (".dt7") and dynamic (".dt10")
pages and writes their text exports, independently of the program: a JSON
request on stdin, a JSON answer on stdout.

Point file: the 1187-byte header (short strings: signature at 0 (24),
variant at 91 (9), machine type at 101 (100), ...), then Int32 count and
three little-endian Doubles per point (Dystans, Xa, Xr).

Requests:
  {"op": "write", "file", "variant", "machine", "points": [[d, xa, xr], ...]}
  {"op": "read", "file"} -> lines: variant, machine, file size, "d xa xr"
  {"op": "fft-export", "file", "header": [...], "dist_unit", "vel_unit",
   "points"}  (texts are the language keys themselves)
  {"op": "dynamic-export", "file", "header", "rate", "resolution", "double_pass", "znr", "dist_unit",
   "points"}
"""
import json
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP

CODEPAGE = "cp1250"
HEADER = 1187
FIELDS = {"signature": (0, 24), "variant": (91, 9), "machine": (101, 100)}


def short_string(text, size):
    b = text.encode(CODEPAGE)[:size]
    return bytes([len(b)]) + b + bytes(size - len(b))


def write(req):
    h = bytearray(HEADER)
    for name, value in (("signature", "MACHINE_DATA_NEW_VERSION"), ("variant", req["variant"]),
                        ("machine", req.get("machine", ""))):
        off, size = FIELDS[name]
        h[off:off + size + 1] = short_string(value, size)
    body = struct.pack("<i", len(req["points"]))
    for p in req["points"]:
        body += struct.pack("<3d", *p)
    with open(req["file"], "wb") as f:
        f.write(bytes(h) + body)
    return {}


def read(req):
    data = open(req["file"], "rb").read()
    out = {}
    for name in ("variant", "machine"):
        off, size = FIELDS[name]
        n = data[off]
        out[name] = data[off + 1:off + 1 + n].decode(CODEPAGE)
    (count,) = struct.unpack_from("<i", data, HEADER)
    out["points"] = [list(struct.unpack_from("<3d", data, HEADER + 4 + 24 * i)) for i in range(count)]
    out["size"] = len(data)
    return out


def fixed(v, decimals):
    """Fixed-point text of the double's exact value with the given decimals
    (the data avoid exact ties)."""
    return format(Decimal(v).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP), "f")


DIST_UNITS = [("mm", 1.0, 4), ("\u00b5m", 1000.0, 1), ("inch", 1 / 25.4, 6), ("mils", 1000 / 25.4, 2)]
VEL_UNITS = [("mm/s", 1.0, 3), ("mm/min", 60.0, 4), ("m/s", 0.001, 5), ("m/min", 0.06, 6)]


def save(path, lines):
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode(CODEPAGE))
    return {}


def fft_export(req):
    dn, df, dd = DIST_UNITS[req["dist_unit"]]
    vn, vf, vd = VEL_UNITS[req["vel_unit"]]
    lines = list(req["header"])
    lines.append("InfoNr\tInfoCzas [s]\tInfoDyst [%s]\tInfoPred [%s]\tInfoPrzysp [m/s^2]" % (dn, vn))
    for i, (d, xa, xr) in enumerate(req["points"]):
        lines.append("%d.\t%s\t%s\t%s\t%s" % (i, fixed(i / 1000, 2), fixed(d * df, dd), fixed(xa * vf, vd),
                                              fixed(xr, 2)))
    return save(req["file"], lines)


def dynamic_export(req):
    """The distance column as the distance chart draws it: the increments
    (metres) summed from the first sample, x 1000 for mm, divided by 16 at
    1 nm resolution (not for the second head line, which counts in 0.1 nm)
    and by 2 for double-pass optics, then in the unit named."""
    dn, df, _ = DIST_UNITS[req["dist_unit"]]
    lines = list(req["header"])
    lines.append("InfoNr\tInfoCzas [s]\tInfoDyst [%s]\tInfoPrzy" % dn)
    rate = req["rate"]
    total = 0.0
    for i, (d, _, _) in enumerate(req["points"]):
        total += d
        mm = total * 1000
        if req["resolution"] == 1 and not req["znr"]:
            mm = mm / 16
        if req["double_pass"]:
            mm = mm / 2
        lines.append("%d.\t%s\t%s\t" % (i, fixed(i / rate, 2), fixed(mm * df, 12)))
    return save(req["file"], lines)


def main():
    req = json.load(sys.stdin)
    ops = {"write": write, "read": read, "fft-export": fft_export, "dynamic-export": dynamic_export}
    out = ops[req["op"]](req)
    if req["op"] == "read":
        # Plain lines for the C++ side: variant, machine, size, then the
        # points with round-trip digits.
        print(out["variant"])
        print(out["machine"])
        print(out["size"])
        for p in out["points"]:
            print(" ".join(repr(v) for v in p))


if __name__ == "__main__":
    main()
