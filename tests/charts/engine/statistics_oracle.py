#!/usr/bin/python3
"""Statistics of value lists, computed from the values alone in index order:
smallest and largest from the first value (a value below the smallest
replaces it, otherwise one above the largest replaces that), the sum and the
sum of magnitudes added up one value after the other; all four 0 for an
empty list.

Input, one list per line: the values as hexadecimal floats, then '|' and the
four statistics the code gave (largest, smallest, sum, sum of magnitudes),
compared bit for bit (-0 and 0 differ).
Prints every line that differs; exits 1 when any does."""
import sys


def stats(values):
    if not values:
        return [0.0, 0.0, 0.0, 0.0]
    lo = hi = total = values[0]
    absolute = abs(values[0])
    for v in values[1:]:
        if v < lo:
            lo = v
        elif v > hi:
            hi = v
        total += v
        absolute += abs(v)
    return [hi, lo, total, absolute]


bad = 0
for n, line in enumerate(sys.stdin, 1):
    left, right = line.split('|')
    values = [float.fromhex(t) for t in left.split()]
    got = [float.fromhex(t) for t in right.split()]
    want = stats(values)
    # Bit for bit: of two equal zeros a pass keeps the first.
    if [g.hex() for g in got] != [w.hex() for w in want]:
        bad += 1
        print('line %d (%d values): got %r, expected %r' % (n, len(values), got, want))
sys.exit(1 if bad else 0)
