#!/usr/bin/python3
"""Checks the band polygons of single cells with shapely's geometry. The unit
cell has corners 0..3 at (0,0), (1,0), (1,1), (0,1) and values varying
linearly along its edges. The part of the cell below a level is bounded by
the cell's outline where it is below the level and by straight cuts between
the level's crossings of the edges (an edge from a corner below the level to
one at or above it). Walking the outline, the part below falls into runs,
each from a crossing in to a crossing out; with two runs (a saddle) they
are one piece when the corners' mean is below the level, else two.

Same input as iso_oracle.py: "values v0 v1 v2 v3", "levels L...", "poly
band x y x y ..." lines, "end". Per cell: every polygon is valid; no two
overlap; band a covers the part below level a less the part below level
a - 1; their union is the part below the last level; a vertex on an edge
(not a corner) lies where the edge's value is one of its band's two
levels. Prints "ok N" or the failures."""
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union

CORNERS = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
EPS = 1e-9


def below(vals, level):
    """The part of the cell below level, as a shapely geometry."""
    if level <= min(vals):
        return Polygon()
    if level >= max(vals):
        return Polygon(CORNERS)
    runs, run = [], None
    # Start the walk at a corner at or above the level.
    start = next(i for i in range(4) if vals[i] >= level)
    for k in range(4):
        i = (start + k) % 4
        j = (i + 1) % 4
        a, b = vals[i], vals[j]
        if a < level and run is not None:
            run.append(CORNERS[i])
        if min(a, b) < level <= max(a, b):
            t = (level - a) / (b - a)
            p = (CORNERS[i][0] + t * (CORNERS[j][0] - CORNERS[i][0]),
                 CORNERS[i][1] + t * (CORNERS[j][1] - CORNERS[i][1]))
            if a >= level:  # into the part below
                run = [p]
            else:  # out of it
                run.append(p)
                runs.append(run)
                run = None
    if len(runs) == 2 and sum(vals) / 4 < level:
        return Polygon(runs[0] + runs[1]).buffer(0)
    return unary_union([Polygon(r).buffer(0) for r in runs])


def edge_value(vals, x, y):
    """The value at a point on the cell's outline, None inside."""
    for (i, j) in ((0, 1), (1, 2), (2, 3), (3, 0)):
        (ax, ay), (bx, by) = CORNERS[i], CORNERS[j]
        if ax == bx and abs(x - ax) < EPS:
            t = (y - ay) / (by - ay)
        elif ay == by and abs(y - ay) < EPS:
            t = (x - ax) / (bx - ax)
        else:
            continue
        if -EPS <= t <= 1 + EPS:
            return vals[i] + t * (vals[j] - vals[i]), min(t, 1 - t)
    return None


failures = []
cases = 0
block = None
for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    if w[0] == 'values':
        block = {'values': [float(v) for v in w[1:5]], 'levels': [], 'polys': []}
    elif w[0] == 'levels':
        block['levels'] = [float(v) for v in w[1:]]
    elif w[0] == 'poly':
        xy = [float(v) for v in w[2:]]
        block['polys'].append((int(w[1]), list(zip(xy[0::2], xy[1::2]))))
    elif w[0] == 'end':
        cases += 1
        vals, levels = block['values'], block['levels']
        where = 'case %d values %s levels %s' % (cases, vals, levels)
        geoms = []
        for band, pts in block['polys']:
            g = Polygon(pts)
            if not g.is_valid:
                failures.append('%s: band %d polygon %s is not valid' % (where, band, pts))
                g = g.buffer(0)
            geoms.append((band, g))
            for (x, y) in pts:
                ev = edge_value(vals, x, y)
                if ev is None or ev[1] < EPS:
                    continue  # inside the cell, or a corner
                lv = [levels[band]] + ([levels[band - 1]] if band > 0 else [])
                if min(abs(ev[0] - l) for l in lv) > 1e-9 * max(1.0, abs(ev[0])):
                    failures.append('%s: band %d vertex (%g, %g) has value %.17g, not at %s'
                                    % (where, band, x, y, ev[0], lv))
        for a in range(len(geoms)):
            for b in range(a + 1, len(geoms)):
                o = geoms[a][1].intersection(geoms[b][1]).area
                if o > 1e-12:
                    failures.append('%s: polygons %d and %d overlap by %g' % (where, a, b, o))
        for band in range(len(levels)):
            mine = unary_union([g for bnd, g in geoms if bnd == band])
            want = below(vals, levels[band])
            if band > 0:
                want = want.difference(below(vals, levels[band - 1]))
            d = mine.symmetric_difference(want).area
            if d > 1e-9:
                failures.append('%s: band %d differs from its part of the cell by %g' % (where, band, d))
        if levels:
            union = unary_union([g for _, g in geoms]) if geoms else Polygon()
            d = union.symmetric_difference(below(vals, levels[-1])).area
            if d > 1e-9:
                failures.append('%s: the bands differ from the part below the last level by %g' % (where, d))
if failures:
    print('\n'.join(failures[:20]))
    sys.exit(1)
print('ok %d' % cases)
