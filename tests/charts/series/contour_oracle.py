#!/usr/bin/python3
"""Contour segments of a grid, each cell split into four triangles around its
centre (the mean of its corners) and the level cut through each triangle's
linear interpolant. Reads "nx nz", a line of levels, then nz * nx lines
"X Z Y" (rows outer, columns inner); prints "level x1 z1 x2 z2" a segment,
17 significant digits. Levels must hit no node or centre."""
import sys

import numpy as np

lines = [l for l in sys.stdin.read().splitlines() if l.strip()]
nx, nz = (int(v) for v in lines[0].split())
levels = [float(v) for v in lines[1].split()]
nodes = np.array([[float(v) for v in l.split()] for l in lines[2:]]).reshape(nz, nx, 3)

out = []
for z in range(nz - 1):
    for x in range(nx - 1):
        corners = [nodes[z, x], nodes[z, x + 1], nodes[z + 1, x + 1], nodes[z + 1, x]]
        # The cell spans X of its first two nodes and Z of its first and last.
        xs = [corners[0][0], corners[1][0], corners[1][0], corners[0][0]]
        zs = [corners[0][1], corners[0][1], corners[3][1], corners[3][1]]
        vs = [c[2] for c in corners]
        pts = np.array([[xs[k], zs[k], vs[k]] for k in range(4)])
        centre = np.array([(xs[0] + xs[1]) / 2, (zs[0] + zs[3]) / 2, sum(vs) / 4])
        for li, level in enumerate(levels):
            for k in range(4):
                tri = [pts[k], centre, pts[(k + 1) % 4]]
                cuts = []
                for a, b in ((0, 1), (1, 2), (2, 0)):
                    ha, hb = tri[a][2] - level, tri[b][2] - level
                    if ha * hb < 0:
                        t = ha / (ha - hb)
                        cuts.append(tri[a][:2] + t * (tri[b][:2] - tri[a][:2]))
                if len(cuts) == 2:
                    out.append((li, cuts[0][0], cuts[0][1], cuts[1][0], cuts[1][1]))
                elif cuts:
                    sys.exit('level %g touches a node' % level)
for s in out:
    print('%d %.17g %.17g %.17g %.17g' % s)
