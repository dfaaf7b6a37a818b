"""Label steps of an axis, by brute force over the candidate steps.

Reads lines "range increment pixels width separation datetime" and prints the
step for each. The number of labels that fit is pixels / (width plus the
separation percent of it). A numeric step is the first candidate - the
first estimate (the increment, or range / (labels + 1)), then every value
k * 10**e with k in 1, 2, 5 above it, in increasing order - at which the
rounded label count fits, or which exceeds the range. A date-time step walks
the calendar steps, built with datetime.timedelta, and doubles past a
year.
"""
import sys
from decimal import Decimal

from axis_calendar_steps import CALENDAR_DAYS

MICROSECOND = CALENDAR_DAYS[0]
SECOND = CALENDAR_DAYS[2]
NICE = sorted(float(Decimal(k) * Decimal(10) ** e) for e in range(-330, 310) for k in (1, 2, 5))


def nice_above(x):
    return next(v for v in NICE if v > x)


def numeric_step(r, inc, n, sep):
    if inc > 0:
        s0 = inc
    elif r == 0:
        s0 = 1.0
    else:
        s0 = abs(r) / (n + 1)
    if sep <= 0:
        return max(s0, 1e-12)
    candidates = [s0] + [v for v in NICE if v > s0]
    for c in candidates:
        q = r / c
        if (abs(q) < 2147483647 and round(q) <= n) or c > r:
            return max(c, 1e-12)
    raise AssertionError("no step")


def datetime_step(r, inc, n):
    s = max(inc, MICROSECOND)
    if r / s > 1000000:
        s = r / 1000000
    while round(r / s) > n:
        if s >= 365:
            s *= 2
        elif s >= SECOND:
            s = min(t for t in CALENDAR_DAYS if t > s)
        else:
            s = nice_above(s)
    return max(s, MICROSECOND)


def main():
    for line in sys.stdin:
        f = line.split()
        r, inc = float(f[0]), float(f[1])
        pixels, width, sep, dt = int(f[2]), int(f[3]), int(f[4]), f[5] == "1"
        n = 1
        if width > 0 and pixels > 0:
            e = width if sep <= 0 else width + round(sep * 0.01 * width)
            n = round(pixels / e)
        if n < 1:
            step = MICROSECOND if dt else 1e-12
        elif dt:
            step = datetime_step(r, inc, n)
        else:
            step = numeric_step(r, inc, n, sep)
        print(repr(step))


if __name__ == "__main__":
    main()
