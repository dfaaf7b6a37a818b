"""The slices of a pie worked out on their own with numpy, to check the
series' grouping and angles.

Input, one case a line: the total angle in degrees, the other-slice style
(none, percent or value), the other-slice limit, then the point values.
Output, one line a case: for every point after grouping (the points as
given, then the other slice when some were grouped) its start, middle and
end angle in radians, "start:middle:end" with 17 significant digits,
separated by blanks, and "grouped" for a point put into the other slice.

The rules: a point is grouped when its magnitude (style "value") or its
share of the sum of all magnitudes in percent (style "percent") is below
the limit; the other slice holds the sum of the grouped magnitudes. The
slices fill the total angle in point order in proportion to their
magnitudes; grouped points take no angle; the sum counts the grouped
values once (in the other slice). When the sum is 0 the first slice takes
the whole angle.
"""
import sys

import numpy as np


def slices(angle_size, style, limit, values):
    v = np.abs(np.array(values, dtype=float))
    full = np.deg2rad(angle_size)
    grouped = np.zeros(len(v), dtype=bool)
    total = v.sum()
    if style != "none" and total > 0:
        share = v * 100.0 / total if style == "percent" else v
        grouped = share < limit
    if grouped.any():
        v = np.append(v, v[grouped].sum())
        grouped = np.append(grouped, False)
    taken = np.where(grouped, 0.0, v)
    total = taken.sum()
    if total == 0:
        end = np.full(len(v), full)
    else:
        end = np.cumsum(taken) * full / total
        end[np.isclose(np.cumsum(taken), total, rtol=0, atol=0)] = full
    start = np.concatenate(([0.0], end[:-1]))
    return start, (start + end) / 2, end, grouped


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        angle_size, style, limit = float(parts[0]), parts[1], float(parts[2])
        values = [float(x) for x in parts[3:]]
        start, mid, end, grouped = slices(angle_size, style, limit, values)
        out = []
        for s, m, e, g in zip(start, mid, end, grouped):
            out.append("grouped" if g else "%.17g:%.17g:%.17g" % (s, m, e))
        print(" ".join(out))


if __name__ == "__main__":
    main()
