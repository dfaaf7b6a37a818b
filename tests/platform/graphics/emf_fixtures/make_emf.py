#!/usr/bin/python3
"""Writes a small EMF from the published record layouts (little-endian,
records of type, size, fields), independently of the program's writer.

The picture is 200 x 100 pixels at 96 dpi. It uses an anisotropic page
mapping (logical 100 x 50 on a 200 x 100 viewport), a pen, an extended
geometric pen, solid brushes and stock objects, a 32-bit polygon, a 16-bit
polyline, a stretched 24-bit bottom-up bitmap, a font and a text with
advances, a comment, a saved state with a clip rectangle and a world
transform.

Usage: make_emf.py OUTPUT.emf
"""
import struct
import sys

records = []


def rec(rtype, payload=b""):
    body = struct.pack("<II", rtype, 8 + len(payload)) + payload
    assert len(body) % 4 == 0
    records.append(body)


def u32(*v):
    return struct.pack("<%dI" % len(v), *v)


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


EMR_HEADER, EMR_POLYGON, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX = 1, 3, 9, 11
EMR_EOF, EMR_SETMAPMODE, EMR_SETBKMODE, EMR_SETTEXTCOLOR = 14, 17, 18, 24
EMR_INTERSECTCLIPRECT, EMR_SAVEDC, EMR_RESTOREDC = 30, 33, 34
EMR_SETWORLDTRANSFORM, EMR_MODIFYWORLDTRANSFORM = 35, 36
EMR_SELECTOBJECT, EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_DELETEOBJECT = 37, 38, 39, 40
EMR_RECTANGLE, EMR_GDICOMMENT, EMR_STRETCHDIBITS = 43, 70, 81
EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW, EMR_POLYLINE16, EMR_EXTCREATEPEN = 82, 84, 87, 95
NULL_PEN = 0x80000008


def colorref(r, g, b):
    return r | (g << 8) | (b << 16)


rec(EMR_SETMAPMODE, u32(8))                      # MM_ANISOTROPIC
rec(EMR_SETWINDOWEXTEX, i32(100, 50))
rec(EMR_SETVIEWPORTEXTEX, i32(200, 100))
rec(EMR_GDICOMMENT, u32(4) + b"test")

# Black pen, width 1 logical unit; red brush; rectangle.
rec(EMR_CREATEPEN, u32(1) + u32(0) + i32(1, 0) + u32(colorref(0, 0, 0)))
rec(EMR_CREATEBRUSHINDIRECT, u32(2) + u32(0, colorref(255, 0, 0), 0))
rec(EMR_SELECTOBJECT, u32(1))
rec(EMR_SELECTOBJECT, u32(2))
rec(EMR_RECTANGLE, i32(5, 5, 45, 25))

# Green triangle, 32-bit points, no outline.
rec(EMR_CREATEBRUSHINDIRECT, u32(3) + u32(0, colorref(0, 255, 0), 0))
rec(EMR_SELECTOBJECT, u32(3))
rec(EMR_SELECTOBJECT, u32(NULL_PEN))
pts = [(55, 5), (75, 5), (65, 35)]
rec(EMR_POLYGON, i32(55, 5, 75, 35) + u32(len(pts)) + b"".join(i32(*p) for p in pts))

# Blue geometric pen 2 logical units wide; 16-bit polyline.
rec(EMR_EXTCREATEPEN, u32(4, 52, 0, 52, 0) + u32(0x10000, 2, 0, colorref(0, 0, 255), 0, 0))
rec(EMR_SELECTOBJECT, u32(4))
line = [(40, 45), (60, 45)]
rec(EMR_POLYLINE16, i32(40, 45, 60, 45) + u32(len(line)) + b"".join(struct.pack("<hh", *p) for p in line))

# 2 x 2 bitmap, 24 bits, bottom-up: the first row in the data is the bottom one.
def bgr(r, g, b):
    return bytes((b, g, r))


rows = [bgr(255, 0, 255) + bgr(10, 20, 30) + b"\0\0",      # bottom: magenta, (10,20,30)
        bgr(255, 255, 0) + bgr(0, 255, 255) + b"\0\0"]     # top: yellow, cyan
bits = b"".join(rows)
bmi = u32(40) + i32(2, 2) + struct.pack("<HH", 1, 24) + u32(0, len(bits)) + i32(3780, 3780) + u32(0, 0)
fixed = 8 + 16 + 4 * 14
rec(EMR_STRETCHDIBITS,
    i32(160, 60, 179, 79) + i32(80, 30, 0, 0, 2, 2)
    + u32(fixed, len(bmi), fixed + len(bmi), len(bits), 0, 0x00CC0020) + i32(10, 10) + bmi + bits)

# Font and text with advances.
face = "Arial".encode("utf-16-le").ljust(64, b"\0")
logfont = i32(-12, 0, 0, 0, 400) + bytes((0, 0, 0, 1, 0, 0, 0, 0)) + face
rec(EMR_EXTCREATEFONTINDIRECTW, u32(5) + logfont + bytes(320 - 92))
rec(EMR_SELECTOBJECT, u32(5))
rec(EMR_SETTEXTCOLOR, u32(0))
rec(EMR_SETBKMODE, u32(1))
text = "Probe"
n = len(text)
off_string = 76
sbytes = text.encode("utf-16-le")
sbytes += bytes((-len(sbytes)) % 4)
off_dx = off_string + len(sbytes)
rec(EMR_EXTTEXTOUTW,
    i32(16, 44, 90, 68) + u32(1) + struct.pack("<ff", 0, 0)
    + i32(8, 22) + u32(n, off_string, 0) + i32(0, 0, -1, -1) + u32(off_dx)
    + sbytes + i32(*([7] * n)))

# Saved state: clip, world transform, purple rectangle; restored.
rec(EMR_SAVEDC)
rec(EMR_INTERSECTCLIPRECT, i32(0, 0, 15, 50))
rec(EMR_SETWORLDTRANSFORM, struct.pack("<6f", 1, 0, 0, 1, 100, 100))
rec(EMR_MODIFYWORLDTRANSFORM, struct.pack("<6f", 1, 0, 0, 1, 0, 0) + u32(1))    # identity
rec(EMR_MODIFYWORLDTRANSFORM, struct.pack("<6f", 1, 0, 0, 1, 5, 30) + u32(2))   # left multiply
rec(EMR_CREATEBRUSHINDIRECT, u32(6) + u32(0, colorref(128, 0, 128), 0))
rec(EMR_SELECTOBJECT, u32(6))
rec(EMR_SELECTOBJECT, u32(NULL_PEN))
rec(EMR_RECTANGLE, i32(0, 0, 20, 12))
rec(EMR_RESTOREDC, i32(-1))
for h in range(1, 7):
    rec(EMR_DELETEOBJECT, u32(h))
rec(EMR_EOF, u32(0, 16, 20))

desc = "fixture\0\0\0".encode("utf-16-le")   # padded to whole 32-bit words
header_size = 108 + len(desc)
total = header_size + sum(len(r) for r in records)
header = (u32(EMR_HEADER, header_size)
          + i32(0, 0, 199, 99)            # bounds, device pixels
          + i32(0, 0, 5292, 2646)         # frame, 0.01 mm
          + u32(0x464D4520, 0x10000, total, len(records) + 1)
          + struct.pack("<HH", 7, 0)
          + u32(len(desc) // 2, 108, 0)
          + i32(1280, 1024, 339, 271)     # reference device: pixels, millimetres
          + u32(0, 0, 0)
          + i32(338666, 270933)           # micrometres
          + desc)
assert len(header) == header_size

with open(sys.argv[1], "wb") as f:
    f.write(header + b"".join(records))
