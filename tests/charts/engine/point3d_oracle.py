"""Screen positions of 3D points, for the 3D point series tests.

Each value goes to its pixel along its axis as the axes define it: a
horizontal axis from its start, a vertical one from its end (upward), the
depth axis from the front of the box (no start added); the span per unit is
the pixel size over the value range, rounded to the nearest pixel with
halves to even. The chart point is then projected by the chart drawing
foundation's projection oracle (tests/charts/canvas/projection_oracle.py).

stdin: three lines "minimum maximum start end size inverted" (horizontal,
vertical, depth axis), a line with the projection oracle's view header, then
"X Y Z" values per point.
stdout: "X' Y'" per point.
"""
import os
import subprocess
import sys

import numpy as np


def to_pixels(values, axis, kind):
    lo, hi, start, end, size, inverted = axis
    per_unit = size / (hi - lo)
    if kind == "depth":
        d = (hi - values) * per_unit if inverted else (values - lo) * per_unit
        return np.rint(d).astype(int)
    d = (values - lo) * per_unit
    if kind == "horiz":
        p = end - d if inverted else start + d
    else:
        p = start + d if inverted else end - d
    return np.rint(p).astype(int)


def main():
    lines = sys.stdin.read().strip().splitlines()
    axes = []
    for line in lines[:3]:
        f = line.split()
        axes.append((float(f[0]), float(f[1]), int(f[2]), int(f[3]), int(f[4]), f[5] == "1"))
    head = lines[3]
    pts = np.array([[float(v) for v in line.split()] for line in lines[4:]])
    xs = to_pixels(pts[:, 0], axes[0], "horiz")
    ys = to_pixels(pts[:, 1], axes[1], "vert")
    zs = to_pixels(pts[:, 2], axes[2], "depth")
    feed = head + "\n" + "".join(f"{x} {y} {z}\n" for x, y, z in zip(xs, ys, zs))
    here = os.path.dirname(os.path.abspath(__file__))
    oracle = os.path.join(here, "..", "canvas", "projection_oracle.py")
    out = subprocess.run([sys.executable, oracle], input=feed, capture_output=True, text=True, check=True)
    sys.stdout.write(out.stdout)


main()
