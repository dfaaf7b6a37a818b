#!/usr/bin/python3
"""Draws the pattern editor's brush pictures into data/ChartPictures/:
PlotBrush1.bmp .. PlotBrush12.bmp (16 x 16, one bit per pixel, black ink on
white; the editor makes white transparent) for "Fill 80%" .. "Diag. Cross
small", and the seven textures PlotTextureMetal, -Wood and -Stone (16 x 16)
and PlotTextureClouds, -Grass, -Fire and -Snow (32 x 32), 24 bits per pixel.

Standard library only (struct, math). Deterministic: the same files on
every run. Run from the source folder."""
import math
import os
import struct

OUT = os.path.join("data", "ChartPictures")

# 4 x 4 ordered-dither thresholds (0..15).
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def fill(percent):
    return lambda x, y: BAYER[y % 4][x % 4] < percent * 16 // 100


PATTERNS = [
    fill(80),
    fill(60),
    fill(40),
    fill(20),
    fill(10),
    lambda x, y: (y % 8) == (x % 8 if (x // 8) % 2 == 0 else 7 - x % 8) // 2 + 2,  # zig zag
    lambda x, y: x % 4 == 0,  # vertical small
    lambda x, y: y % 4 == 0,  # horiz. small
    lambda x, y: (x + y) % 4 == 0,  # diag. small
    lambda x, y: (x - y) % 4 == 0,  # back diag. small
    lambda x, y: x % 4 == 0 or y % 4 == 0,  # cross small
    lambda x, y: (x + y) % 4 == 0 or (x - y) % 4 == 0,  # diag. cross small
]


def bmp_header(width, height, bits, image_size, palette_colors):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835, palette_colors, 0)
    offset = 14 + len(info) + 4 * palette_colors
    return struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset) + info


def one_bit(ink):
    n = 16
    stride = 4  # 16 bits padded to 32
    rows = b""
    for y in reversed(range(n)):
        bits = 0
        for x in range(n):
            if not ink(x, y):  # index 1 is white
                bits |= 1 << (15 - x)
        rows += struct.pack(">H", bits) + b"\0\0"
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    return bmp_header(n, n, 1, stride * n, 2) + palette + rows


def rgb24(n, colour):
    rows = b""
    for y in reversed(range(n)):
        row = b"".join(bytes((b, g, r)) for r, g, b in (colour(x, y) for x in range(n)))
        rows += row + b"\0" * ((4 - len(row) % 4) % 4)
    return bmp_header(n, n, 24, len(rows), 0) + rows


def noise(x, y, seed):
    v = (x * 374761393 + y * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((v ^ (v >> 16)) & 0xFF) / 255.0


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


TEXTURES = [
    ("Metal", 16, lambda x, y: mix((120, 124, 130), (220, 224, 230), 0.5 + 0.35 * math.sin(y * 0.9) + 0.15 * noise(x, y, 1))),
    ("Wood", 16, lambda x, y: mix((110, 62, 24), (196, 134, 72), 0.5 + 0.5 * math.sin(math.hypot(x - 3, y * 0.35) * 1.7))),
    ("Stone", 16, lambda x, y: mix((90, 90, 86), (180, 176, 168), noise(x // 2, y // 2, 3) * 0.7 + noise(x, y, 4) * 0.3)),
    ("Clouds", 32, lambda x, y: mix((70, 120, 220), (250, 250, 255),
                                    max(0.0, math.sin(x / 5.0) * math.cos(y / 4.0)) * 0.8 + noise(x // 4, y // 4, 5) * 0.3)),
    ("Grass", 32, lambda x, y: mix((20, 90, 20), (120, 200, 60), noise(x, y // 3, 6) * 0.8 + 0.2 * (y % 5 == 0))),
    ("Fire", 32, lambda x, y: mix((200, 20, 0), (255, 230, 60), max(0.0, 1.0 - y / 31.0) * 0.7 + noise(x // 2, y, 7) * 0.3)),
    ("Snow", 32, lambda x, y: (255, 255, 255) if noise(x, y, 8) > 0.9 else mix((150, 180, 230), (220, 232, 250), y / 31.0)),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, ink in enumerate(PATTERNS, start=1):
        with open(os.path.join(OUT, "PlotBrush%d.bmp" % i), "wb") as f:
            f.write(one_bit(ink))
    for name, n, colour in TEXTURES:
        with open(os.path.join(OUT, "PlotTexture%s.bmp" % name), "wb") as f:
            f.write(rgb24(n, colour))


if __name__ == "__main__":
    main()
