#!/usr/bin/python3
"""The deviations a straightness run of a known machine line should show.

The line: a bow of SIZE mm in the middle of the measured length plus a tilt
of TILT mm per mm (the laser's misalignment with the axis), measured at N
stations BASE mm apart. The reference is the line through the first and the
last station; what remains of each station, in micrometres, one per line.

    straightness_profile.py SIZE TILT N BASE
"""
import sys

import numpy as np


def main(argv):
    size, tilt, n, base = float(argv[1]), float(argv[2]), int(argv[3]), float(argv[4])
    x = np.arange(n) * base
    length = x[-1]
    h = 4 * size * x * (length - x) / length**2 + tilt * x
    chord = np.interp(x, [x[0], x[-1]], [h[0], h[-1]])
    for d in (h - chord) * 1000:
        print(f"{d:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
