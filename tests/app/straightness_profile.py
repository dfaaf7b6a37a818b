#!/usr/bin/python3
"""The deviations a straightness run of a known machine line should show.

The line: a bow of SIZE mm in the middle of the measured length plus a tilt
of TILT mm per mm (the laser's misalignment with the axis), measured at N
stations BASE mm apart. The reference is the line through the first and the
last station; what remains of each station, in micrometres, one per line.
With SIDE, the horizontal line of 3D optics follows as a second column: one
period of a sine of SIDE micrometres over the measured length, reduced by its
own chord.

    straightness_profile.py SIZE TILT N BASE [SIDE]
"""
import sys

import numpy as np


def main(argv):
    size, tilt, n, base = float(argv[1]), float(argv[2]), int(argv[3]), float(argv[4])
    x = np.arange(n) * base
    length = x[-1]
    h = 4 * size * x * (length - x) / length**2 + tilt * x

    def reduced(line):
        return (line - np.interp(x, [x[0], x[-1]], [line[0], line[-1]])) * 1000

    if len(argv) > 5:
        side = float(argv[5]) / 1000 * np.sin(2 * np.pi * x / length)
        for d, s in zip(reduced(h), reduced(side)):
            print(f"{d:.6f} {s:.6f}")
    else:
        for d in reduced(h):
            print(f"{d:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
