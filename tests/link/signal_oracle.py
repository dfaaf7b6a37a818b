#!/usr/bin/python3
"""Value of a measurement sample, written straight from the formulas of the
signal thread, as an independent check of ComputeValue.

Input: one case a line, whitespace-separated:
  kind f count wavelength_nm resolution type sign_minus start_mm wollaston
  angular_mm rotary calibrating radius_mm start_angle_rad link_valid turns
Output: one line per case: the value ("%.17g"), or "cal <reading mm>" while
the rotary calibration runs.
"""
import math
import sys

ARCSEC_PER_RAD = 206264.8


def safe_asin(x):
    return math.asin(x) if -1.0 <= x <= 1.0 else 0.0


def value(kind, f, c, lam, res, typ, minus, start, woll, ang, rotary, cal, r, beta, valid, turns):
    by_res = (lambda x: x / 16.0) if res == 1 else (lambda x: x)
    by_type = (lambda x: x / 2.0) if typ == 1 else (lambda x: x)
    length = c * 1e-10 if f in (21, 22) else c / 4.0 * lam * 1e-9
    if kind in (0, 1):
        v = length * 1000.0
        if f != 21:
            v = by_res(v)
        v = by_type(v)
    elif kind == 2:
        v = length * 1e6
        if f != 22:
            v = by_res(v)
        v = by_type(v)
    elif kind == 3:
        d = by_res(length)
        if cal:
            return "cal %.17g" % (d * 1000.0)
        if rotary:
            v = -(safe_asin((math.sin(beta) * r + d * 1000.0) / r) - beta) * ARCSEC_PER_RAD
            if valid:
                v += 18000.0 * turns
        else:
            v = safe_asin(d * 1000.0 / ang) * ARCSEC_PER_RAD
    elif kind == 4:
        d = length if f == 21 else by_res(length)
        v = d * 1e6 * woll
    else:
        v = 0.0
    if minus:
        v = -v
    if kind == 0:
        v += start
    return "%.17g" % v


def main():
    for line in sys.stdin:
        p = line.split()
        if not p:
            continue
        kind, f = int(p[0]), int(p[1])
        c, lam = float(p[2]), float(p[3])
        res, typ, minus = int(p[4]), int(p[5]), int(p[6])
        start, woll, ang = float(p[7]), float(p[8]), float(p[9])
        rotary, cal = int(p[10]), int(p[11])
        r, beta = float(p[12]), float(p[13])
        valid, turns = int(p[14]), int(p[15])
        print(value(kind, f, c, lam, res, typ, minus, start, woll, ang, rotary, cal, r, beta, valid, turns))


if __name__ == "__main__":
    main()
