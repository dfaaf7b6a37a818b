#!/usr/bin/python3
"""Checks band polygons of single cells against the band each point of the
cell belongs to. The unit cell has corners 0..3 at (0,0), (1,0), (1,1),
(0,1) and linear values along its edges; a level strictly between the
lowest and highest corner cuts the cell along straight lines between its
edge crossings (an edge from a corner below the level to one at or above
it). With two crossings the part below the level is the side of that line
holding the low corners; with four (a saddle) the part below is, when the
mean of the corners is at or above the level, the two triangles cut off
round the low corners, else the cell without the triangles round the high
corners. A level at or below the lowest corner has nothing below it, one at
or above the highest everything. A point belongs to the first band (level)
it lies below; points below no level belong to none.

Input: blocks "values v0 v1 v2 v3", "levels L...", then "poly band x y x y
..." lines, ended by "end". Sample points are checked: each must lie in
exactly as many polygons as it has bands (0 or 1), of its band. Prints "ok"
or the failures."""
import sys

import numpy as np

CORNERS = np.array([[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 1.0]])


def side(a, b, p):
    return (b[0] - a[0]) * (p[..., 1] - a[1]) - (b[1] - a[1]) * (p[..., 0] - a[0])


def below_masks(vals, level, pts):
    """Boolean mask of the points below level, and the cut lines (for the
    margin the check keeps from them)."""
    lo, hi = min(vals), max(vals)
    if level <= lo:
        return np.zeros(len(pts), bool), []
    if level >= hi:
        return np.ones(len(pts), bool), []
    cross = {}
    for i in range(4):
        j = (i + 1) % 4
        a, b = vals[i], vals[j]
        if min(a, b) < level <= max(a, b):
            t = (level - a) / (b - a)
            cross[i] = CORNERS[i] + t * (CORNERS[j] - CORNERS[i])
    low = [i for i in range(4) if vals[i] < level]
    if len(cross) == 2:
        (p, q) = list(cross.values())
        ref = [c for c in low if abs(side(p, q, CORNERS[c])) > 1e-12]
        s = np.sign(side(p, q, CORNERS[ref[0]]))
        return np.sign(side(p, q, pts)) == s, [(p, q)]
    assert len(cross) == 4, cross
    mean = sum(vals) / 4
    isolated = low if mean >= level else [i for i in range(4) if vals[i] >= level]
    inside_any = np.zeros(len(pts), bool)
    lines = []
    for c in isolated:
        p, q = cross[(c - 1) % 4], cross[c]  # crossings on the edges into and out of c
        s = np.sign(side(p, q, CORNERS[c]))
        inside_any |= np.sign(side(p, q, pts)) == s
        lines.append((p, q))
    return (inside_any if mean >= level else ~inside_any), lines


def point_in_poly(poly, pts):
    inside = np.zeros(len(pts), bool)
    n = len(poly)
    for k in range(n):
        a, b = poly[k], poly[(k + 1) % n]
        cond = (a[1] > pts[:, 1]) != (b[1] > pts[:, 1])
        with np.errstate(divide='ignore', invalid='ignore'):
            xs = a[0] + (pts[:, 1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
        inside ^= cond & (pts[:, 0] < xs)
    return inside


def dist_to_segment(a, b, pts):
    ab = b - a
    L = ab @ ab
    t = np.clip(((pts - a) @ ab) / L, 0, 1) if L > 0 else np.zeros(len(pts))
    d = pts - (a + t[:, None] * ab)
    return np.hypot(d[:, 0], d[:, 1])


rng = np.random.default_rng(7)
grid = np.stack(np.meshgrid(np.linspace(0.001, 0.999, 61), np.linspace(0.001, 0.999, 61)), -1).reshape(-1, 2)
pts = np.concatenate([grid, rng.random((3000, 2))])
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
        xy = np.array([float(v) for v in w[2:]]).reshape(-1, 2)
        block['polys'].append((int(w[1]), xy))
    elif w[0] == 'end':
        cases += 1
        vals, levels = block['values'], block['levels']
        expected = np.full(len(pts), -1)
        margin_lines = []
        for a in range(len(levels) - 1, -1, -1):
            mask, lines = below_masks(vals, levels[a], pts)
            expected[mask] = a
            margin_lines += lines
        keep = np.ones(len(pts), bool)
        for p, q in margin_lines:
            keep &= dist_to_segment(np.asarray(p), np.asarray(q), pts) > 1e-6
        for _, poly in block['polys']:
            for k in range(len(poly)):
                keep &= dist_to_segment(poly[k], poly[(k + 1) % len(poly)], pts) > 1e-6
        hits = np.zeros(len(pts), int)
        got = np.full(len(pts), -1)
        for band, poly in block['polys']:
            m = point_in_poly(poly, pts)
            hits += m
            got[m] = band
        exp_hits = (expected >= 0).astype(int)
        bad = keep & ((hits != exp_hits) | ((exp_hits == 1) & (got != expected)))
        if bad.any():
            i = np.flatnonzero(bad)[0]
            failures.append('case %d values %s levels %s: point %s in %d polygons (band %d), expected band %d'
                            % (cases, vals, levels, pts[i], hits[i], got[i], expected[i]))
if failures:
    print('\n'.join(failures[:20]))
    sys.exit(1)
print('ok %d' % cases)
