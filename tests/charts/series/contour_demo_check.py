"""Runs the contour demonstration, decodes its PNG and compares its JSON with
values worked out here: every cell drawn, the level counts asked for, the
points of each grid, and for the contour lines of the sloped bump as many
polylines as the level cuts of the same triangles (each cell split round its
centre) make connected pieces.

usage: contour_demo_check.py <demonstration program>
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "canvas"))
from sampler_check import decode_png  # noqa: E402

COLS, ROWS, CELL_W, CELL_H = 3, 2, 420, 320


def height(x, z):
    dx, dz = (x - 12) / 5, (z - 9) / 4
    return 6 * math.exp(-(dx * dx + dz * dz)) + 0.15 * x - 0.1 * z


def pieces_of_bump(n, count):
    """Connected pieces of the level cuts per level, levels from the
    smallest to the largest value."""
    ys = numpy.array([[height(x * 20.0 / (n - 1), z * 20.0 / (n - 1)) for x in range(n)] for z in range(n)])
    levels = numpy.linspace(ys.min(), ys.max(), count)
    total = 0
    for level in levels:
        parent = {}

        def find(a):
            while parent.setdefault(a, a) != a:
                a = parent[a]
            return a

        def key(p):
            return (round(p[0], 7), round(p[1], 7))

        for z in range(n - 1):
            for x in range(n - 1):
                c = [(x, z, ys[z, x]), (x + 1, z, ys[z, x + 1]), (x + 1, z + 1, ys[z + 1, x + 1]),
                     (x, z + 1, ys[z + 1, x])]
                centre = (x + 0.5, z + 0.5, sum(v[2] for v in c) / 4)
                for k in range(4):
                    tri = [c[k], centre, c[(k + 1) % 4]]
                    cuts = []
                    for a, b in ((0, 1), (1, 2), (2, 0)):
                        ha, hb = tri[a][2] - level, tri[b][2] - level
                        if ha * hb < 0:
                            t = ha / (ha - hb)
                            cuts.append(key((tri[a][0] + t * (tri[b][0] - tri[a][0]),
                                             tri[a][1] + t * (tri[b][1] - tri[a][1]))))
                    if len(cuts) == 2:
                        parent[find(cuts[0])] = find(cuts[1])
        total += len({find(p) for p in list(parent)})
    return total


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        png = os.path.join(d, "contour.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, png], check=True, env=env, timeout=300)
        width, height_px, bpp, rows = decode_png(open(png, "rb").read())
        facts = json.load(open(os.path.join(d, "contour.json")))
    failures = []
    if (width, height_px) != (COLS * CELL_W, ROWS * CELL_H):
        failures.append("sheet size %dx%d" % (width, height_px))
    charts = {c["name"]: c for c in facts["charts"]}
    want_points = {"lines": 441, "filled": 121, "smoothed": 121, "iso": 225, "towers": 30, "vectors": 35}
    for name, points in want_points.items():
        if charts.get(name, {}).get("points") != points:
            failures.append("%s: %s points, expected %d" % (name, charts.get(name, {}).get("points"), points))
    for name, levels in {"lines": 12, "filled": 8, "smoothed": 9}.items():
        if charts[name].get("levels") != levels:
            failures.append("%s: %s levels, expected %d" % (name, charts[name].get("levels"), levels))
    want = pieces_of_bump(21, 12)
    if charts["lines"].get("polylines") != want:
        failures.append("lines: %s polylines, the cuts make %d pieces" % (charts["lines"].get("polylines"), want))
    for k in range(COLS * ROWS):
        x0, y0 = (k % COLS) * CELL_W, (k // COLS) * CELL_H
        inked = 0
        for y in range(y0 + 40, y0 + CELL_H - 40, 4):
            row = rows[y]
            for x in range(x0 + 40, x0 + CELL_W - 40, 4):
                if any(v != 255 for v in row[x * bpp:x * bpp + 3]):
                    inked += 1
        if inked < 50:
            failures.append("cell %d is nearly blank" % k)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
