#!/usr/bin/python3
"""Independent angle between two lines with numpy.

Input (standard input), blocks of:
    case <squareness 0/1> <standard error> <vertical1 0/1> <vertical2 0/1> <leastsquares 0/1> <n1> <n2>
    then n1 + n2 lines "d xa xr" (line 1, then line 2)
Output per block: "<A> <d> <m> <s>" with A in arc seconds (%.6f) and the
angle rounded to whole seconds (ties to even) before it is split, degrees and
minutes truncated toward zero.
"""
import math
import sys

import numpy as np

ARCSEC_PER_RAD = 206264.8


def slopes(pts, least_squares):
    d = np.array([p[0] for p in pts])
    xa = np.array([p[1] for p in pts])
    xr = np.array([p[2] for p in pts])
    if least_squares:
        ka = np.polyfit(d, xa, 1)[0]
        kr = np.polyfit(d, xr, 1)[0]
        return math.atan(ka) * ARCSEC_PER_RAD, math.atan(kr) * ARCSEC_PER_RAD
    ka = np.polyfit([d[0], d[-1]], [xa[0], xa[-1]], 1)[0]
    kr = np.polyfit([d[0], d[-1]], [xr[0], xr[-1]], 1)[0]
    a = math.asin(ka) if -1 <= ka <= 1 else 0.0
    return a * ARCSEC_PER_RAD, math.atan(kr) * ARCSEC_PER_RAD


def split(a):
    w = round(a)  # Python rounds ties to even
    d = int(w / 3600) if w >= 0 else -int(-w / 3600)
    rest = w - 3600 * d
    m = int(rest / 60) if rest >= 0 else -int(-rest / 60)
    return d, m, rest - 60 * m


def main():
    lines = [l.split() for l in sys.stdin.read().splitlines() if l.strip()]
    i = 0
    while i < len(lines):
        _, sq, err, v1, v2, ls, n1, n2 = lines[i]
        n1, n2 = int(n1), int(n2)
        pts = [tuple(float(x) for x in l) for l in lines[i + 1:i + 1 + n1 + n2]]
        i += 1 + n1 + n2
        a1 = slopes(pts[:n1], ls == "1")
        a2 = slopes(pts[n1:], ls == "1")
        s1 = a1[0] if v1 == "1" else a1[1]
        s2 = a2[0] if v2 == "1" else a2[1]
        a = float(err) + (324000 if sq == "1" else 0) + s1 - s2
        d, m, s = split(a)
        print("%.6f %d %d %d" % (a, d, m, s))


main()
