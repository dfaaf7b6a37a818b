#!/usr/bin/python3
"""The flatness line layout worked out from its description alone.

Reads cases from the command line, each "mode,method,H,V,W,H_px[,x:y...]",
and prints for each: the pixel table ("L i x1 y1 x2 y2"), the arrow of
every line ("A i x y ..." for the seven vertices) and the nearest line of
every click ("N x y i"). Python's round() rounds ties to even, as the
layout does.
"""
import math
import sys


def layout(mode, method, h, v):
    if mode == 1:
        return [(0, 0, 1, 0), (0, 1, 1, 1)]
    if mode == 2:
        return [(0, 0, 1, 0), (0, 0, 0, 1)]
    if method == 1:
        hs = 1.0 / (h - 1)
        vs = 1.0 / (v - 1)
        lines = [(0, d * hs, 1, d * hs) for d in range(h)]
        lines += [(f * vs, 0, f * vs, 1) for f in range(v)]
        return lines[:16]
    return [(0, 0, 1, 0), (0, 0, 1, 1), (0, 0, 0, 1), (0, 1, 1, 0),
            (0, 1, 1, 1), (1, 0, 1, 1), (0, 0.5, 1, 0.5), (0.5, 0, 0.5, 1)]


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


OUTLINE = [(0, -9), (20, -9), (20, -6), (30, -10), (20, -14), (20, -11), (0, -11)]


def arrow(x1, y1, x2, y2):
    dx = trunc_div(x2 - x1, 6)
    dy = trunc_div(y2 - y1, 6)
    ox, oy = x1 + dx, y1 + dy
    t = math.atan(dy / dx) if dx != 0 else math.pi / 2
    c, s = math.cos(t), math.sin(t)
    return [(ox + round(c * X - s * Y), oy + round(s * X + c * Y)) for X, Y in OUTLINE]


def nearest(table, x, y):
    best, result = None, 0
    for i, (x1, y1, x2, y2) in enumerate(table):
        length = math.sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2)
        if length == 0:
            return 0
        d = abs((x1 - x) * (y2 - y) - (y1 - y) * (x2 - x)) / length
        if best is None:
            best = d
        elif d < best:
            best, result = d, i
    return result


def main():
    for case in sys.argv[1:]:
        parts = case.split(",")
        mode, method, h, v, w, hp = (int(p) for p in parts[:6])
        clicks = [tuple(int(c) for c in p.split(":")) for p in parts[6:]]
        table = []
        for (x1, y1, x2, y2) in layout(mode, method, h, v):
            table.append((round(x1 * (w - 40)) + 20, round(y1 * (hp - 40)) + 20,
                          round(x2 * (w - 40)) + 20, round(y2 * (hp - 40)) + 20))
        print("case " + case)
        for i, l in enumerate(table):
            print("L %d %d %d %d %d" % ((i,) + l))
        for i, l in enumerate(table):
            print("A %d " % i + " ".join("%d %d" % p for p in arrow(*l)))
        for (x, y) in clicks:
            print("N %d %d %d" % (x, y, nearest(table, x, y)))


if __name__ == "__main__":
    main()
