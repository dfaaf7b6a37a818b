#!/usr/bin/python3
"""Independent per-point statistics of a positioning run, with numpy.

Input (standard input): one line per reading "cycle point axis dystans xa xr" (axis 0 the
measured axis, 1 and 2 the side axes); xr >= 1e12 marks a missing backward
value. Output, one line per axis and point:
    mean <axis> <point> <dystans> <mean xa> <mean xr>
    sigma <axis> <point> <s forward> <s backward> <s pooled>
and per axis the least-squares line of the mean list:
    lsq <axis> <slope xa> <slope xr> then "dev <axis> <point> <xa> <xr>".
A backward value is a measurement of its cycle when the measured axis read
one there and the axis' own value is not the sentinel; the means and the
standard deviations take only such values (and their number), so a value
not measured never counts, as 0 or otherwise. With fewer than two values a
standard deviation is 0.
"""
import sys

import numpy as np

NO_VALUE = 1e12


def main():
    rows = np.loadtxt(sys.stdin, ndmin=2)
    cycles = int(rows[:, 0].max()) + 1
    points = int(rows[:, 1].max()) + 1
    data = np.zeros((3, cycles, points, 3))
    for c, p, a, d, xa, xr in rows:
        data[int(a), int(c), int(p)] = (d, xa, xr)
    main_missing = data[0, :, :, 2] >= NO_VALUE
    out = []
    def sd(values):
        return float(np.std(values, ddof=1)) if len(values) >= 2 else 0.0

    for axis in range(3):
        d = data[axis]
        xa = d[:, :, 1]
        measured = ~main_missing & (d[:, :, 2] < NO_VALUE)
        mean_xa = xa.sum(axis=0) / cycles
        mean_xr = np.zeros(points)
        s_f, s_b, s_p = np.zeros(points), np.zeros(points), np.zeros(points)
        for p in range(points):
            back = d[measured[:, p], p, 2]
            mean_xr[p] = back.mean() if len(back) else 0.0
            s_f[p] = sd(xa[:, p])
            s_b[p] = sd(back)
            s_p[p] = sd(np.concatenate([xa[:, p], back]))
        for p in range(points):
            out.append("mean %d %d %.17g %.17g %.17g" % (axis, p, d[0, p, 0], mean_xa[p], mean_xr[p]))
            out.append("sigma %d %d %.17g %.17g %.17g" % (axis, p, s_f[p], s_b[p], s_p[p]))
        x = d[0, :, 0]
        ka, ba = np.polyfit(x, mean_xa, 1)
        kr, br = np.polyfit(x, mean_xr, 1)
        out.append("lsq %d %.17g %.17g" % (axis, ka, kr))
        for p in range(points):
            out.append("dev %d %d %.17g %.17g" % (axis, p, mean_xa[p] - (ka * x[p] + ba),
                                                   mean_xr[p] - (kr * x[p] + br)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
