#!/usr/bin/python3
"""Independent straightness arithmetic with numpy.

Input (standard input), blocks of:
    angular <base> <n>          then n readings (arc seconds), one per line
    endpoints <first> <last> <n>  then n lines "d xa xr"
    leastsquares <n>            then n lines "d xa xr"
Output per block, in order:
    angular: n lines "d h" (station i at i * base; the profile integrates
             base * sin(reading) from station 1 on, station 0 is height 0;
             206264.8 arc seconds per radian, the measuring program's constant)
    endpoints / leastsquares: n lines "d xa xr" of deviations from the line,
             then "angles <a> <r>" (arc seconds: arcsine of the Xa slope and
             arctangent of the Xr slope through the end points; arctangent of
             both least-squares slopes)
"""
import math
import sys

import numpy as np

ARCSEC_PER_RAD = 206264.8


def line_through(d, y, i, j):
    # Degree-1 fit through exactly two points is the chord.
    k, b = np.polyfit([d[i], d[j]], [y[i], y[j]], 1)
    return k, y - (k * d + b)


def main():
    lines = sys.stdin.read().split("\n")
    pos = 0
    out = []

    def take():
        nonlocal pos
        while lines[pos].strip() == "":
            pos += 1
        pos += 1
        return lines[pos - 1].split()

    while True:
        while pos < len(lines) and lines[pos].strip() == "":
            pos += 1
        if pos >= len(lines):
            break
        head = take()
        kind = head[0]
        if kind == "angular":
            base = float(head[1])
            n = int(head[2])
            r = np.array([float(take()[0]) for _ in range(n)])
            steps = base * np.sin(r / ARCSEC_PER_RAD)
            steps[0] = 0.0
            h = np.cumsum(steps)
            for i in range(n):
                out.append("%.17g %.17g" % (i * base, h[i]))
            continue
        if kind == "endpoints":
            first, last, n = int(head[1]), int(head[2]), int(head[3])
        else:
            n = int(head[1])
        rows = np.array([[float(v) for v in take()] for _ in range(n)])
        d, xa, xr = rows[:, 0], rows[:, 1], rows[:, 2]
        if kind == "endpoints":
            if last < 0:
                last = n - 1
            ka, da = line_through(d, xa, first, last)
            kr, dr = line_through(d, xr, first, last)
            aa = math.asin(ka) * ARCSEC_PER_RAD if -1 <= ka <= 1 else 0.0
            ar = math.atan(kr) * ARCSEC_PER_RAD
        else:
            ka, ba = np.polyfit(d, xa, 1)
            kr, br = np.polyfit(d, xr, 1)
            da = xa - (ka * d + ba)
            dr = xr - (kr * d + br)
            aa = math.atan(ka) * ARCSEC_PER_RAD
            ar = math.atan(kr) * ARCSEC_PER_RAD
        for i in range(n):
            out.append("%.17g %.17g %.17g" % (d[i], da[i], dr[i]))
        out.append("angles %.17g %.17g" % (aa, ar))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
