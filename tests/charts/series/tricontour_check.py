#!/usr/bin/python3
"""Contour segments of a grid by matplotlib's tricontour on the grid's
triangulation: each cell split into four triangles around its centre (the
mean of its corners, at the cell's middle). Same input and output as
contour_oracle.py: "nx nz", a line of levels, then nz * nx lines "X Z Y"
(rows outer, columns inner); prints "level x1 z1 x2 z2" per segment, each
piece of a traced line between two triangle edges."""
import sys

import matplotlib

matplotlib.use('Agg')
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.tri import Triangulation  # noqa: E402

lines = [l for l in sys.stdin.read().splitlines() if l.strip()]
nx, nz = (int(v) for v in lines[0].split())
levels = [float(v) for v in lines[1].split()]
nodes = np.array([[float(v) for v in l.split()] for l in lines[2:]]).reshape(nz, nx, 3)

xs, zs, ys, tris = [], [], [], []
for z in range(nz):
    for x in range(nx):
        xs.append(nodes[z, x, 0])
        zs.append(nodes[z, x, 1])
        ys.append(nodes[z, x, 2])
for z in range(nz - 1):
    for x in range(nx - 1):
        c = [z * nx + x, z * nx + x + 1, (z + 1) * nx + x + 1, (z + 1) * nx + x]
        centre = len(xs)
        # The cell spans X of its first two nodes and Z of its first and last.
        xs.append((nodes[z, x, 0] + nodes[z, x + 1, 0]) / 2)
        zs.append((nodes[z, x, 1] + nodes[z + 1, x, 1]) / 2)
        ys.append(sum(ys[i] for i in c) / 4)
        for k in range(4):
            tris.append([c[k], centre, c[(k + 1) % 4]])
ys = np.array(ys)
for level in levels:
    if np.any(ys == level):
        sys.exit('level %g touches a node' % level)

tri = Triangulation(np.array(xs), np.array(zs), np.array(tris))
fig, ax = plt.subplots()
for li, level in enumerate(levels):
    if not (ys.min() < level < ys.max()):
        continue
    cs = ax.tricontour(tri, ys, levels=[level])
    for line in cs.allsegs[0]:
        for a, b in zip(line[:-1], line[1:]):
            if a[0] == b[0] and a[1] == b[1]:
                continue  # the closing point of a loop repeated
            print('%d %.17g %.17g %.17g %.17g' % (li, a[0], a[1], b[0], b[1]))
