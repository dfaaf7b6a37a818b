"""Projection of chart points with rotation matrices (numpy), for the canvas tests.

stdin: lines "view cx cy cz sx sy zoom elevation rotation tilt persp_factor ortho_angle"
followed by lines "X Y Z"; view is "rot" or "ortho". stdout: "X' Y'" per point.
"""
import sys
import numpy as np


def rot_y(a):
    c, s = np.cos(a), np.sin(a)
    # (x, z) -> (x cos + z sin, z cos - x sin), y unchanged
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rot_x(a):
    c, s = np.cos(a), np.sin(a)
    # (y, z) -> (y cos - z sin, y sin + z cos)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def main():
    lines = [l.split() for l in sys.stdin.read().strip().splitlines()]
    head = lines[0]
    view = head[0]
    cx, cy, cz, sx, sy = (float(v) for v in head[1:6])
    zoom, elev, rot, tilt, pf, oangle = (float(v) for v in head[6:12])
    pts = np.array([[float(v) for v in l] for l in lines[1:]])
    out = []
    if view == "ortho":
        a = oangle
        xs = 1.0
        if a > 90:
            xs, a = -1.0, 180 - a
        s, c = np.sin(np.radians(a)), np.cos(np.radians(a))
        ys = 1.0 if c < 0.01 else s / c
        for X, Y, Z in pts:
            out.append((np.rint((Z * xs + (X - cx)) * zoom + sx), np.rint(((Y - cy) - Z * ys) * zoom + sy)))
    else:
        m = rot_x(np.radians(-elev)) @ rot_y(np.radians(-rot))
        t = np.radians(tilt)
        tm = np.array([[np.cos(t), -np.sin(t)], [np.sin(t), np.cos(t)]])
        for X, Y, Z in pts:
            p = m @ np.array([X - cx, Y - cy, Z - cz])
            scale = zoom / (p[2] * pf + 1)
            q = tm @ p[:2] * scale
            out.append((np.rint(q[0]) + sx, np.rint(q[1]) + sy))
    for x, y in out:
        print(int(x), int(y))


main()
