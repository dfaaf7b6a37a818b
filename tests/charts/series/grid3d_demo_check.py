"""Runs the 3D grid demonstration, decodes its PNG and compares its JSON with
values worked out here from the demonstration's heights: every grid holds
n x n nodes with the smallest and largest height of the same function; the
surface's extents are its nodes' X and Z; a colour grid cell runs from its
node to the next unit (regular, not centred), so its extents end one past
the last node, and its flat chart's axes show X along the bottom and Z up the
left; the hole is one node; every cell holds more than its background.

usage: grid3d_demo_check.py <demonstration program>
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


def heights(n):
    """The dome with a ripple of the demonstration, node (x, z) in 0..n-1."""
    x, z = numpy.meshgrid(numpy.arange(n), numpy.arange(n))
    u, v = (x - n / 2.0) / n, (z - n / 2.0) / n
    return 10 * numpy.exp(-4 * (u * u + v * v)) + 1.5 * numpy.sin(9 * u) * numpy.cos(7 * v)


EXPECTED = {
    # name: (nodes per side, holes, X and Z extent end beyond the last node)
    "surface": (24, 0, 0),
    "waterfall": (12, 0, 0),
    "colorgrid": (16, 1, 1),
    "floor": (16, 1, 1),
}


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "grid3d.png")
        subprocess.run([sys.argv[1], png], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        with open(os.path.join(tmp, "grid3d.json"), encoding="utf-8") as f:
            facts = json.load(f)
        with open(png, "rb") as f:
            width, height, bpp, rows = decode_png(f.read())
    charts = {c["name"]: c for c in facts["charts"]}
    if sorted(charts) != sorted(EXPECTED):
        failures.append("charts %s" % sorted(charts))
    for name, (n, holes, beyond) in EXPECTED.items():
        c = charts.get(name)
        if c is None:
            continue
        h = heights(n)
        want = {"points": n * n, "numX": n, "numZ": n, "holes": holes,
                "smallestX": 0, "largestX": n - 1 + beyond, "smallestZ": 0, "largestZ": n - 1 + beyond}
        for key, v in want.items():
            if c[key] != v:
                failures.append("%s: %s %s, expected %s" % (name, key, c[key], v))
        for key, v in (("minY", h.min()), ("maxY", h.max())):
            if not math.isclose(c[key], v, rel_tol=1e-12, abs_tol=1e-12):
                failures.append("%s: %s %r, expected %r" % (name, key, c[key], v))
    flat = charts.get("colorgrid")
    if flat:
        # The flat colour grid: X along the bottom, Z up the left, each axis
        # exactly the cells' extent.
        for key, v in (("bottomMinimum", 0), ("bottomMaximum", 16), ("leftMinimum", 0), ("leftMaximum", 16)):
            if flat[key] != v:
                failures.append("colour grid: %s %s, expected %s" % (key, flat[key], v))
    surface = charts.get("surface")
    if surface:
        # The surface's value axis spans its heights.
        h = heights(24)
        if not (surface["leftMinimum"] <= h.min() + 1e-9 and surface["leftMaximum"] >= h.max() - 1e-9):
            failures.append("surface: left axis %s..%s misses the heights %s..%s"
                            % (surface["leftMinimum"], surface["leftMaximum"], h.min(), h.max()))
        if not (surface["bottomMinimum"] <= 0 and surface["bottomMaximum"] >= 23):
            failures.append("surface: bottom axis %s..%s" % (surface["bottomMinimum"], surface["bottomMaximum"]))
    cw, ch = facts["cellWidth"], facts["cellHeight"]
    for k, c in enumerate(facts["charts"]):
        x0, y0 = (k % 2) * cw, (k // 2) * ch
        colours = {rows[y][x * bpp:x * bpp + 3] for y in range(y0, y0 + ch, 5) for x in range(x0, x0 + cw, 5)}
        if len(colours) < 8:
            failures.append("%s: only %d colours" % (c["name"], len(colours)))
    if width != 2 * cw or height != 2 * ch:
        failures.append("sheet of %dx%d" % (width, height))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
