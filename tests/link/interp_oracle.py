#!/usr/bin/python3
"""Piecewise linear interpolation with extrapolation, by scipy.

Each input line is "x0,y0 x1,y1 ... | v0 v1 ..." (strictly increasing x);
the output line holds interp1d(x, y, fill_value="extrapolate")(v) for each v
with 17 significant digits.
"""
import sys

import numpy as np
from scipy.interpolate import interp1d

for line in sys.stdin:
    if "|" not in line:
        continue
    points, values = line.split("|")
    xy = [tuple(float(c) for c in p.split(",")) for p in points.split()]
    x = np.array([p[0] for p in xy])
    y = np.array([p[1] for p in xy])
    f = interp1d(x, y, kind="linear", fill_value="extrapolate", assume_sorted=True)
    v = np.array([float(s) for s in values.split()])
    print(" ".join("%.17g" % r for r in f(v)))
