#!/usr/bin/python3
"""Draws the preview window's tool-bar glyphs into data/Preview/ as 24 x 24
RGBA PNG files, one per button in the order of the image indexes: fit 0,
100 % 1, width 2, first 3, previous 4, next 5, last 6, printer setup 7,
print 8, load 9, save 10, find 11, go to page 12, cancel 13, copy 14.

Standard library only (zlib, struct). Run from the source folder."""
import os
import struct
import zlib

N = 24
INK = (32, 32, 96, 255)
PAPER = (255, 255, 255, 255)
RED = (200, 32, 32, 255)


class Glyph:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def put(self, x, y, c=INK):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c=INK, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.put(x, y, c)
                elif fill:
                    self.put(x, y, fill)

    def line(self, x0, y0, x1, y1, c=INK):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def triangle(self, tip_x, left, c=INK):
        # A filled arrow head pointing left (left=True) or right, centred.
        for i in range(7):
            x = tip_x + i if left else tip_x - i
            for y in range(12 - i, 12 + i + 1):
                self.put(x, y, c)

    def page(self):
        self.rect(5, 2, 18, 21, INK, PAPER)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def fit(g):
    g.page()
    g.rect(8, 5, 15, 18)


def hundred(g):
    g.page()
    for x in (7, 8):
        g.line(x, 8, x, 15)
    g.rect(10, 8, 12, 15)
    g.rect(14, 8, 16, 15)


def width(g):
    g.page()
    g.line(6, 12, 17, 12)
    g.line(6, 12, 9, 9)
    g.line(6, 12, 9, 15)
    g.line(17, 12, 14, 9)
    g.line(17, 12, 14, 15)


def first(g):
    g.rect(5, 5, 6, 18, INK, INK)
    g.triangle(8, True)


def previous(g):
    g.triangle(8, True)


def next_(g):
    g.triangle(15, False)


def last(g):
    g.triangle(15, False)
    g.rect(17, 5, 18, 18, INK, INK)


def printer(g):
    g.rect(7, 3, 16, 9, INK, PAPER)
    g.rect(3, 9, 20, 17, INK, (160, 160, 176, 255))
    g.rect(7, 15, 16, 21, INK, PAPER)


def printer_setup(g):
    printer(g)
    g.rect(16, 11, 18, 13, RED, RED)


def load(g):
    g.rect(2, 8, 20, 19, INK, (240, 208, 96, 255))
    g.rect(2, 5, 9, 8, INK, (240, 208, 96, 255))


def save(g):
    g.rect(3, 3, 20, 20, INK, (64, 96, 176, 255))
    g.rect(6, 3, 17, 9, INK, PAPER)
    g.rect(7, 13, 16, 20, INK, (200, 200, 200, 255))


def find(g):
    for a in range(0, 360, 10):
        import math
        g.put(round(10 + 6 * math.cos(math.radians(a))), round(10 + 6 * math.sin(math.radians(a))))
    for d in range(3):
        g.line(14 + d, 15, 20 + d, 21)


def goto(g):
    g.page()
    g.line(8, 12, 15, 12)
    g.line(12, 9, 15, 12)
    g.line(12, 15, 15, 12)


def cancel(g):
    for d in (-1, 0, 1):
        g.line(5 + d, 5, 18 + d, 18, RED)
        g.line(18 + d, 5, 5 + d, 18, RED)


def copy(g):
    g.rect(3, 2, 13, 15, INK, PAPER)
    g.rect(9, 8, 19, 21, INK, PAPER)


GLYPHS = [("fit", fit), ("zoom100", hundred), ("width", width), ("first", first), ("previous", previous),
          ("next", next_), ("last", last), ("printsetup", printer_setup), ("print", printer), ("load", load),
          ("save", save), ("find", find), ("goto", goto), ("cancel", cancel), ("copy", copy)]

if __name__ == "__main__":
    folder = os.path.join("data", "Preview")
    os.makedirs(folder, exist_ok=True)
    for index, (name, draw) in enumerate(GLYPHS):
        g = Glyph()
        draw(g)
        with open(os.path.join(folder, "%02d_%s.png" % (index, name)), "wb") as f:
            f.write(g.png())
