#!/usr/bin/python3
"""Brute-force worst distance-error pair of an MPS volume, independent of the
C++ code.

Input (a file named as the argument, else standard input; whitespace separated):
    factor forward_only
    then per axis (first, second, third):
        cycles points
        per cycle, per point: target  P.Xa P.Xr  PX.Xa PX.Xr  PY.Xa PY.Xr
factor converts mm to the display deviation unit (1000 for micrometres).

Means over the cycles, node positions from the table of which deviation acts
in which machine direction, then every ordered pair (forward node, backward
node; forward with forward for forward-only data), both in index order, a node
with itself included. Prints: error i j k l m n (first pair of the largest
error in index order).
"""
import sys

import numpy as np


def read_input(path):
    tokens = (open(path).read() if path else sys.stdin.read()).split()
    pos = 0

    def take():
        nonlocal pos
        pos += 1
        return float(tokens[pos - 1])

    factor = take()
    forward_only = int(take()) != 0
    axes = []
    for _ in range(3):
        cycles = int(take())
        points = int(take())
        data = np.array([[take() for _ in range(7)] for _ in range(cycles * points)])
        axes.append(data.reshape(cycles, points, 7))
    return factor, forward_only, axes


def nodes(axes, factor, col):
    """Actual node positions (N x 3) for the Xa (col 0) or Xr (col 1) means,
    and the nominal positions, in the deviation unit, index order i, j, k."""
    means = [a.mean(axis=0) for a in axes]  # points x 7
    t1, t2, t3 = means
    # column of (list, direction value) in a row: P at 1, PX at 3, PY at 5
    P, PX, PY = 1 + col, 3 + col, 5 + col
    X, Y, Z = t1[:, 0], t2[:, 0], t3[:, 0]
    i, j, k = np.meshgrid(np.arange(len(X)), np.arange(len(Y)), np.arange(len(Z)), indexing="ij")
    i, j, k = i.ravel(), j.ravel(), k.ravel()
    nominal = np.stack([X[i], Y[j], Z[k]], axis=1) * factor
    # x: first P, second PX, third PY; y: second P, first PX, third PX;
    # z: third P, first PY, second PY
    dx = t1[i, P] * factor + t2[j, PX] * factor + t3[k, PY] * factor
    dy = t2[j, P] * factor + t1[i, PX] * factor + t3[k, PX] * factor
    dz = t3[k, P] * factor + t1[i, PY] * factor + t2[j, PY] * factor
    actual = nominal + np.stack([dx, dy, dz], axis=1)
    return nominal, actual, (len(X), len(Y), len(Z))


def distances(a, b):
    d = a[:, None, :] - b[None, :, :]
    return np.sqrt(d[..., 0] * d[..., 0] + d[..., 1] * d[..., 1] + d[..., 2] * d[..., 2])


def main():
    factor, forward_only, axes = read_input(sys.argv[1] if len(sys.argv) > 1 else None)
    nominal, forward, shape = nodes(axes, factor, 0)
    if forward_only:
        second = forward
    else:
        _, second, _ = nodes(axes, factor, 1)
    err = np.abs(distances(nominal, nominal) - distances(forward, second))
    flat = int(np.argmax(err))  # first occurrence in row-major (index) order
    p, q = divmod(flat, err.shape[1])
    nx, ny, nz = shape
    ijk = np.unravel_index(p, shape)
    lmn = np.unravel_index(q, shape)
    print("%.17g %d %d %d %d %d %d" % (err.flat[flat], *ijk, *lmn))


if __name__ == "__main__":
    main()
