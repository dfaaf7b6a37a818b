"""Projection of chart points, for the canvas tests.

The orthogonal view shifts by depth and scales the offset from the centre;
the rotated view turns by rotation, elevation and tilt (checked against
rotation matrices) with an optional perspective. Both round the scaled
offset (halves to even) and then add the screen centre.

stdin: one block per view: a line "view left top right bottom depth hoff voff zoom elevation rotation tilt
perspective ortho_angle" (view "rot" or "ortho", the chart rectangle, its maximum depth and the view options as
published: offsets, zoom and perspective in whole numbers, angles in degrees), then lines "X Y Z".
stdout: "X' Y'" per point, the blocks one after the other.
"""
import math
import sys

import numpy as np


def rot_y(a):
    c, s = math.cos(a), math.sin(a)
    # (x, z) -> (x cos + z sin, z cos - x sin), y unchanged
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rot_x(a):
    c, s = math.cos(a), math.sin(a)
    # (y, z) -> (y cos - z sin, y sin + z cos)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def half(v):
    """Integer halving toward zero."""
    return abs(v) // 2 * (1 if v >= 0 else -1)


def project(head, pts):
    view = head[0]
    left, top, right, bottom, depth, hoff, voff, zoom_pct = (int(v) for v in head[1:9])
    elev, rot, tilt = (float(v) for v in head[9:12])
    persp, oangle = int(head[12]), int(head[13])
    cx, cy = half(left + right), half(top + bottom)
    cz = round(depth * 0.5)
    sx, sy = cx + hoff, cy + voff
    zoom = zoom_pct * 0.01
    pf = persp * zoom * (1.0 / 150.0) / max(right - left, 1) if persp > 0 else 0.0
    out = []
    if view == "ortho":
        a = oangle
        xs = 1.0
        if a > 90:
            xs, a = -1.0, 180 - a
        s, c = math.sin(math.radians(a)), math.cos(math.radians(a))
        ys = 1.0 if c < 0.01 else s / c
        for X, Y, Z in pts:
            out.append((round((Z * xs + (X - cx)) * zoom) + sx, round(((Y - cy) - Z * ys) * zoom) + sy))
    else:
        # Sines and cosines in extended precision, q, u and v stored as doubles.
        L = np.longdouble
        deg = L("3.141592653589793238462643383279502884") / L(180)
        se, ce = np.sin(L(-elev) * deg), np.cos(L(-elev) * deg)
        sr, cr = np.sin(L(-rot) * deg), np.cos(L(-rot) * deg)
        st, ct = np.sin(L(tilt) * deg), np.cos(L(tilt) * deg)
        m = rot_x(math.radians(-elev)) @ rot_y(math.radians(-rot))
        tm = np.array([[math.cos(math.radians(tilt)), -math.sin(math.radians(tilt))],
                       [math.sin(math.radians(tilt)), math.cos(math.radians(tilt))]])
        for X, Y, Z in pts:
            x, y, z = L(X - cx), L(Y - cy), L(Z - cz)
            q = float(z * cr - x * sr)
            s = L(zoom)
            if persp > 0:
                s = L(zoom) / ((ce * L(q) + y * se) * L(pf) + 1)
            if tilt == 0:
                fx = (x * cr + z * sr) * s
                fy = (y * ce - se * L(q)) * s
            else:
                u = L(float(x * cr + z * sr))
                v = L(float(y * ce - se * L(q)))
                fx = (ct * u - st * v) * s
                fy = (ct * v + st * u) * s
            # The same turn as rotation matrices.
            p = m @ np.array([X - cx, Y - cy, Z - cz], dtype=float)
            check = tm @ p[:2] * (zoom / (p[2] * pf + 1))
            assert abs(float(fx) - check[0]) < 1e-6 and abs(float(fy) - check[1]) < 1e-6, (X, Y, Z)
            out.append((int(np.rint(fx)) + sx, int(np.rint(fy)) + sy))
    return out


def main():
    head, pts = None, []
    blocks = []
    for line in sys.stdin.read().strip().splitlines():
        f = line.split()
        if f[0] in ("ortho", "rot"):
            head, pts = f, []
            blocks.append((head, pts))
        else:
            pts.append([int(v) for v in f])
    for head, pts in blocks:
        for x, y in project(head, pts):
            print(x, y)


main()
