"""The drawing a fast line makes with DrawAllPoints off, worked out with
numpy from the points alone.

Input (stdin): the first row holds the horizontal axis (minimum, maximum,
first pixel, last pixel) and the vertical axis likewise; every further row is
a point "x y", in X order. Argument: daFirst or daMinMax.

A value becomes a pixel by the axis formula: first pixel + (value - minimum)
x (pixel size / (maximum - minimum)), the vertical axis counted upward from
its last pixel, halves to even. The points are grouped by pixel column:
daFirst joins the first point of each column to the first point of the next;
daMinMax draws each column that spans more than one pixel row as one
vertical line from its largest to its smallest row, then joins the column's
smallest row to the first point of the next column.

Output: one line per canvas call, "MoveTo x y" or "LineTo x y", starting
with the move to the first point.
"""
import sys

import numpy as np


def main():
    mode = sys.argv[1]
    hmin, hmax, hs, he, vmin, vmax, vs, ve = map(float, sys.stdin.readline().split())
    data = np.loadtxt(sys.stdin, ndmin=2)
    x = data[:, 0]
    y = data[:, 1]
    px = np.rint(hs + (x - hmin) * ((he - hs) / (hmax - hmin))).astype(np.int64)
    py = np.rint(ve - (y - vmin) * ((ve - vs) / (vmax - vmin))).astype(np.int64)

    # Columns in drawing order: a new column starts wherever the pixel
    # column changes from one point to the next.
    starts = np.flatnonzero(np.concatenate(([True], px[1:] != px[:-1])))
    col_x = px[starts]
    first_y = py[starts]
    col_min = np.minimum.reduceat(py, starts)
    col_max = np.maximum.reduceat(py, starts)

    out = ["MoveTo %d %d" % (col_x[0], first_y[0])]
    for c in range(len(starts)):
        if mode == "daMinMax" and col_min[c] != col_max[c]:
            out.append("MoveTo %d %d" % (col_x[c], col_max[c]))
            out.append("LineTo %d %d" % (col_x[c], col_min[c]))
        if c + 1 < len(starts):
            out.append("LineTo %d %d" % (col_x[c + 1], first_y[c + 1]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
