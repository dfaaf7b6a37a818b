"""Screen positions of polar points, computed from the radial formula alone:
the distance from the centre of a value v on an axis minimum..maximum for a
circle radius r is (v - minimum) * r / (maximum - minimum) on a linear axis
(maximum - v when inverted), and on a logarithmic one the nearest integer to
r * (ln v - ln minimum) / (ln maximum - ln minimum) (ln maximum - ln v when
inverted; ln minimum is 0 for a minimum of 0 or less). Points without a span,
below the range or outside the logarithm's domain lie at the centre. The
point is the centre plus (cos, -sin) of the angle plus the rotation, times
the distance, each rounded half to even.

Input: "chart cx cy xradius yradius rotation hmin hmax vmin vmax log
inverted" lines, each followed by "angle value x y" lines. X follows the
horizontal axis and the x radius, y the vertical axis and the y radius.
Output: "N points agree", or the points that do not.
"""
import sys

import numpy as np


def distance(v, r, lo, hi, log, inverted):
    if hi == lo or not np.isfinite(v):
        return None
    d = hi - v if inverted else v - lo
    if log:
        if not d > 0 or v <= 0 or hi <= 0:
            return None
        ln_lo = np.log(lo) if lo > 0 else 0.0
        ln_hi = np.log(hi)
        span = ln_hi - ln_lo
        if span == 0:
            return None
        part = ln_hi - np.log(v) if inverted else np.log(v) - ln_lo
        dist = np.round(r * part / span)
        return None if dist < 0 else dist
    if d < 0:
        return None
    return d * r / (hi - lo)


def main():
    chart = None
    bad = []
    count = 0
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "chart":
            cx, cy, xr, yr, rot = (int(x) for x in f[1:6])
            hmin, hmax, vmin, vmax = (float(x) for x in f[6:10])
            log, inv = f[10] == "1", f[11] == "1"
            chart = (cx, cy, xr, yr, rot, hmin, hmax, vmin, vmax, log, inv)
            continue
        cx, cy, xr, yr, rot, hmin, hmax, vmin, vmax, log, inv = chart
        a, v = float(f[0]), float(f[1])
        got = (int(f[2]), int(f[3]))
        t = a * (np.pi / 180) + rot * np.pi / 180.0
        dx = distance(v, xr, hmin, hmax, log, inv)
        dy = distance(v, yr, vmin, vmax, log, inv)
        x = cx if dx is None else cx + int(np.round(np.cos(t) * dx))
        y = cy if dy is None else cy - int(np.round(np.sin(t) * dy))
        x = int(np.clip(x, -32767, 32767))
        y = int(np.clip(y, -32767, 32767))
        count += 1
        if (x, y) != got:
            bad.append(f"angle {a} value {v}: expected {x},{y} got {got[0]},{got[1]}")
    if bad:
        print("\n".join(bad))
    else:
        print(f"{count} points agree")


main()
