#!/usr/bin/python3
"""Average over groups of a fixed number of points, written from the rule of
the function base: the source is cut into consecutive groups of `period`
points from the first; a group that is not full is dropped; each group gives
one point placed at the middle of its first and last X (centre alignment)
with the mean of its Y values.

Input: the period on the first line, then one "x y" pair per line.
Output: one "position mean" pair per line, 17 significant digits.
"""
import sys

import numpy as np


def main():
    lines = [l for l in sys.stdin.read().split("\n") if l.strip()]
    period = int(lines[0])
    data = np.array([[float(v) for v in l.split()] for l in lines[1:]])
    x, y = data[:, 0], data[:, 1]
    groups = len(x) // period
    used = groups * period
    means = y[:used].reshape(groups, period).mean(axis=1)
    first = x[:used].reshape(groups, period)[:, 0]
    last = x[:used].reshape(groups, period)[:, -1]
    for p, m in zip((first + last) / 2, means):
        print("%.17g %.17g" % (p, m))


if __name__ == "__main__":
    main()
