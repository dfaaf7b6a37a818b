#!/usr/bin/python3
"""Draws the navigator bar's button glyphs into data/ChartPictures/ as
24-bit BMP files named "PlotNav_" + button name (First, Prior, Next, Last,
Insert, Delete, Edit, Post, Cancel). Each picture holds two 12 x 12 faces
side by side: the enabled face in ink, the disabled one in grey with a
white relief. The background is the button face's grey, which is also the
transparent colour (the bottom-left pixel), so the glyph looks right
whether or not the button keys it out.

Standard library only (struct). Run from the source folder."""
import os
import struct

N = 12
KEY = (212, 208, 200)
INK = (0, 0, 0)
GREY = (128, 128, 128)
WHITE = (255, 255, 255)


class Face:
    def __init__(self):
        self.on = set()

    def put(self, x, y):
        if 0 <= x < N and 0 <= y < N:
            self.on.add((x, y))

    def fill(self, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y)

    def line(self, x0, y0, x1, y1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))

    def head(self, tip, left):
        # A filled arrow head of height 9 pointing left or right.
        for i in range(5):
            x = tip + i if left else tip - i
            self.line(x, 5 - i, x, 5 + i)


def first(f):
    f.fill(2, 1, 3, 10)
    f.head(4, True)


def prior(f):
    f.head(3, True)


def next_(f):
    f.head(8, False)


def last(f):
    f.head(7, False)
    f.fill(8, 1, 9, 10)


def insert(f):
    f.fill(5, 1, 6, 10)
    f.fill(1, 5, 10, 6)


def delete(f):
    f.fill(1, 5, 10, 6)


def edit(f):
    # A pencil slanting down to the left.
    for i in range(7):
        f.fill(3 + i, 7 - i, 4 + i, 8 - i)
    f.put(2, 9)
    f.put(1, 10)


def post(f):
    f.line(1, 6, 4, 9)
    f.line(1, 5, 4, 8)
    f.line(4, 9, 10, 2)
    f.line(4, 8, 10, 1)


def cancel(f):
    for d in (0, 1):
        f.line(1 + d, 1, 10, 10 - d)
        f.line(10 - d, 1, 1, 10 - d)


GLYPHS = {
    "First": first,
    "Prior": prior,
    "Next": next_,
    "Last": last,
    "Insert": insert,
    "Delete": delete,
    "Edit": edit,
    "Post": post,
    "Cancel": cancel,
}


def picture(face):
    px = [[KEY] * (2 * N) for _ in range(N)]
    for (x, y) in face.on:
        px[y][x] = INK
        if x + 1 < N and y + 1 < N and (x + 1, y + 1) not in face.on:
            px[y + 1][N + x + 1] = WHITE
    for (x, y) in face.on:
        px[y][N + x] = GREY
    return px


def bmp(px):
    width = len(px[0])
    stride = (width * 3 + 3) & ~3
    rows = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0])).ljust(stride, b"\0") for row in reversed(px))
    header = struct.pack("<IiiHHIIiiII", 40, width, len(px), 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows


def main():
    folder = os.path.join("data", "ChartPictures")
    os.makedirs(folder, exist_ok=True)
    for name, draw in GLYPHS.items():
        f = Face()
        draw(f)
        with open(os.path.join(folder, "PlotNav_" + name + ".bmp"), "wb") as out:
            out.write(bmp(picture(f)))


if __name__ == "__main__":
    main()
