#!/usr/bin/python3
"""Control vertices of an interpolating uniform cubic B-spline, solved with
scipy.linalg.solve_banded. Reads points "x y" a line; prints the vertices
1..n, "x y" a line, with 17 significant digits.

The system: the first and last rows are identity rows; every inner row i
has 1/6, 2/3, 1/6 at columns i-1, i, i+1, so that the curve passes through
point i. Where three consecutive points (counted from the third) coincide
within 1e-5, their three rows become identity rows and the search skips
ahead by two."""
import sys

import numpy as np
from scipy.linalg import solve_banded

pts = np.array([[float(v) for v in line.split()] for line in sys.stdin if line.strip()])
n = len(pts)
if n < 3:
    sys.exit('need three points or more')
# 1-based rows 1..n as 0-based 0..n-1; ab[0] is the super-, ab[1] the main
# and ab[2] the sub-diagonal.
ab = np.zeros((3, n))
ab[1, :] = 1.0
for i in range(1, n - 1):
    ab[0, i + 1] = 1.0 / 6   # row i, column i+1
    ab[1, i] = 2.0 / 3
    ab[2, i - 1] = 1.0 / 6   # row i, column i-1


def same(a, b):
    return abs(a[0] - b[0]) < 1e-5 and abs(a[1] - b[1]) < 1e-5


j = 3
while j < n - 1:
    p = lambda k: pts[k - 1]
    if same(p(j - 1), p(j)) and same(p(j), p(j + 1)):
        for r in (j - 1, j, j + 1):
            i = r - 1
            ab[1, i] = 1.0
            if i - 1 >= 0:
                ab[2, i - 1] = 0.0   # row i, column i-1
            if i + 1 < n:
                ab[0, i + 1] = 0.0   # row i, column i+1
        j += 2
    else:
        j += 1
q = solve_banded((1, 1), ab, pts)
for x, y in q:
    print('%.17g %.17g' % (x, y))
