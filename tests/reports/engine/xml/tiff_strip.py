"""Codes an image with the TIFF tools' LZW coder and extracts the strip.

Usage: tiff_strip.py OUTDIR
Writes OUTDIR/source.bin (the RGB bytes of the image) and OUTDIR/strip.bin
(the LZW-coded strip of the one-strip TIFF made by ppm2tiff -c lzw).
"""
import os
import random
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
width, height = 160, 120
rnd = random.Random(7)
pixels = bytearray()
for y in range(height):
    for x in range(width):
        # Smooth areas for long strings, noise for a table that fills
        # and clears more than once.
        if (x // 20 + y // 20) % 2:
            pixels += bytes((x & 0xF0, y & 0xF0, 128))
        else:
            pixels += bytes((rnd.randrange(256), rnd.randrange(4), rnd.randrange(256)))
ppm = os.path.join(out, "source.ppm")
with open(ppm, "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)
tif = os.path.join(out, "coded.tif")
subprocess.run(["ppm2tiff", "-c", "lzw", "-r", str(height), ppm, tif], check=True)
data = open(tif, "rb").read()
order = "<" if data[:2] == b"II" else ">"
(ifd,) = struct.unpack(order + "I", data[4:8])
(count,) = struct.unpack(order + "H", data[ifd:ifd + 2])
tags = {}
for i in range(count):
    tag, typ, n, value = struct.unpack(order + "HHII", data[ifd + 2 + 12 * i: ifd + 14 + 12 * i])
    if typ == 3 and n == 1:
        value = struct.unpack(order + "H", data[ifd + 2 + 12 * i + 8: ifd + 2 + 12 * i + 10])[0]
    tags[tag] = (n, value)
assert tags[259][1] == 5, "LZW compression"
assert tags.get(317, (1, 1))[1] == 1, "no predictor"
assert tags[273][0] == 1, "one strip"
offset, size = tags[273][1], tags[279][1]
with open(os.path.join(out, "strip.bin"), "wb") as f:
    f.write(data[offset:offset + size])
with open(os.path.join(out, "source.bin"), "wb") as f:
    f.write(pixels)
