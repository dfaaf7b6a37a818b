#!/usr/bin/python3
"""Checks the X-Y-Z table of the series data grid against a pivot of the
series' points made with numpy.

Input file: lines "P x y z" (the points in series order) and
"C col row |text|" (the grid's cells from row 1 on). The table has one
column per distinct X and one row per distinct Z; column c (from 1) stands
for X = round(smallest X) + c - 1, data row r (from 2) for
Z = round(smallest Z) + r - 2; a cell shows the Y of the first point at that
X and Z in the mask "#,##0.###" (',' thousands, '.' decimals), empty when
there is none. Prints "OK" or the differences.
"""
import sys

import numpy as np

HEADER_ROWS = 2


def mask_text(v):
    s = f"{v:,.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def main(path):
    pts, cells = [], {}
    with open(path) as f:
        for line in f:
            if line.startswith("P "):
                pts.append([float(t) for t in line.split()[1:4]])
            elif line.startswith("C "):
                head, text = line.rstrip("\n").split("|", 1)
                _, c, r = head.split()
                cells[(int(c), int(r))] = text[:-1]
    a = np.array(pts)
    x, y, z = a[:, 0], a[:, 1], a[:, 2]
    nx, nz = len(np.unique(x)), len(np.unique(z))
    x0, z0 = int(np.round(x.min())), int(np.round(z.min()))  # numpy rounds half to even
    xs = x0 + np.arange(nx)
    zs = z0 + np.arange(nz)
    # Pivot: later points are written first, so the first point at a
    # position wins.
    table = np.full((nz, nx), np.nan)
    for i in range(len(a) - 1, -1, -1):
        ci = np.flatnonzero(xs == x[i])
        ri = np.flatnonzero(zs == z[i])
        if ci.size and ri.size:
            table[ri[0], ci[0]] = y[i]
    expected = {(0, 1): "#"}
    for c in range(1, nx + 1):
        expected[(c, 1)] = str(xs[c - 1])
    for r in range(HEADER_ROWS, HEADER_ROWS + nz):
        expected[(0, r)] = str(zs[r - HEADER_ROWS])
        for c in range(1, nx + 1):
            v = table[r - HEADER_ROWS, c - 1]
            expected[(c, r)] = "" if np.isnan(v) else mask_text(v)
    bad = []
    if set(expected) != set(cells):
        bad.append(f"cells: expected {sorted(expected)} got {sorted(cells)}")
    for key in sorted(expected):
        if cells.get(key) != expected[key]:
            bad.append(f"{key}: expected {expected[key]!r} got {cells.get(key)!r}")
    print("OK" if not bad else "\n".join(bad))


if __name__ == "__main__":
    main(sys.argv[1])
