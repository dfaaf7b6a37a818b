#!/usr/bin/python3
"""The values of the basic functions, computed with Python's statistics and
numpy from the function descriptions alone.

Input lines:
  range <func> <includeNulls 0|1> <period> ; <values> ; <results>
      one source; the values are numbers, a null point is written 'n:' and
      its stored value; period 0 is one result over the whole source, else
      one result per group of <period> consecutive points (an incomplete
      last group gives none).
  across <func> <includeNulls 0|1> ; <values> ; <values> ... ; <results>
      several sources combined at each point index of the longest one; a
      source without the index is left out.
Values and results are Python float literals (repr). Prints every line that
differs; exits 1 when any does."""
import functools
import statistics
import sys

import numpy


def parse(text):
    out = []
    for t in text.split():
        null = t.startswith('n:')
        out.append((float(t[2:] if null else t), null))
    return out


def mode(values):
    # The most frequent value; the smallest of equally frequent ones.
    return min(statistics.multimode(values)) if values else 0.0


def over_range(func, include, points):
    values = [v for v, _ in points]
    kept = [v for v, null in points if include or not null]
    if func == 'add':
        return float(numpy.sum(values, dtype=numpy.float64)) if values else 0.0
    if func == 'high':
        return float(numpy.max(values)) if values else 0.0
    if func == 'low':
        return float(numpy.min(values)) if values else 0.0
    if func == 'average':
        return statistics.fmean(kept) if kept else 0.0
    if func == 'median':
        return float(statistics.median(kept)) if kept else 0.0
    if func == 'mode':
        return float(mode(kept))
    if func in ('subtract', 'multiply', 'divide'):
        return 0.0
    raise ValueError(func)


def across(func, include, sources, i):
    present = [s[i] for s in sources if i < len(s)]
    values = [v for v, _ in present]
    kept = [v for v, null in present if include or not null]
    if func == 'add':
        return float(numpy.sum(values)) if values else 0.0
    if func in ('high', 'low'):
        # Starts at 0; the first source's value (when it has the point) is
        # always taken, later ones when greater (smaller).
        better = (lambda a, b: a > b) if func == 'high' else (lambda a, b: a < b)
        r = 0.0
        for k, s in enumerate(sources):
            if i < len(s) and (k == 0 or better(s[i][0], r)):
                r = s[i][0]
        return r
    if func == 'average':
        return statistics.fmean(kept) if kept else 0.0
    if func == 'median':
        return float(statistics.median(kept)) if kept else 0.0
    if func == 'mode':
        return float(mode(kept))
    if func in ('subtract', 'multiply', 'divide'):
        if not values:
            return 0.0
        step = {'subtract': numpy.subtract, 'multiply': numpy.multiply,
                'divide': lambda a, b: a if b == 0 else numpy.divide(a, b)}[func]
        return float(functools.reduce(step, values[1:], numpy.float64(values[0])))
    raise ValueError(func)


def expected(line):
    parts = [p.strip() for p in line.split(';')]
    head = parts[0].split()
    func, include = head[1], head[2] == '1'
    if head[0] == 'range':
        period = int(head[3])
        points = parse(parts[1])
        if period == 0:
            return [over_range(func, include, points)] if points else []
        groups = len(points) // period
        return [over_range(func, include, points[g * period:(g + 1) * period]) for g in range(groups)]
    sources = [parse(p) for p in parts[1:-1]]
    longest = max(len(s) for s in sources)
    return [across(func, include, sources, i) for i in range(longest)]


bad = 0
for n, line in enumerate(sys.stdin, 1):
    if not line.strip():
        continue
    got = [float(t) for t in line.split(';')[-1].split()]
    want = expected(line)
    if got != want:
        bad += 1
        print('line %d: %s\n  got %r\n  expected %r' % (n, line.split(';')[0], got, want))
print('%d lines checked' % n)
sys.exit(1 if bad else 0)
