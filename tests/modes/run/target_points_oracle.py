#!/usr/bin/python3
"""Exact model of the target points generation, in fractions, written from
the dialog's rules: with a step P the points are S + i*P (upward when the
start lies below the end point, else downward; with a distance, upward when
it is positive, else downward) for i = 0, 1, ... while
i*P <= |D|, at most 1024 of them, towards the sign of a typed distance D; with a number N they are S + i*P for
i = 0 .. N-1 with P = D/(N-1) (or (E-S)/(N-1) towards the end point).
The checks before generating: a zero distance, a step not above zero, a
distance not longer than the step, an end point equal to the start.

Reads lines "bystep bydistance S D P E N" (decimal texts) and prints per
line either the error key or "count D P i:v ..." (repr of the exact values
rounded to double) at the indices 0, 1, the middle and the last, each as
"index:value", with the distance and step edits before them.
"""
import sys
from fractions import Fraction as F
from math import floor

MAX = 1024


def generate(by_step, by_distance, S, D, P, E, N):
    if by_step:
        if by_distance and D == 0:
            return "ErrDystRozZero"
        if P <= 0:
            return "ErrOdstWiekZero"
        if by_distance and abs(D) <= abs(P):
            return "ErrDystWiekOdst"
        if not by_distance and E == S:
            return "ErrEndEqStartPoint"
        if not by_distance:
            D = abs(E - S)
            sign = 1 if S < E else -1
        else:
            # A distance counts from the start in the sign it is typed.
            sign = 1 if D > 0 else -1
        count = max(0, floor(abs(D) / P)) + 1
        count = min(count, MAX)
        return (lambda i: S + sign * i * P), D, P, count
    if by_distance and D == 0:
        return "ErrDystRozZero"
    if not by_distance and E == S:
        return "ErrEndEqStartPoint"
    N = min(max(N, 2), MAX)
    if by_distance:
        P = D / (N - 1)
    else:
        P = (E - S) / (N - 1)
        D = abs(E - S)
    return (lambda i: S + i * P), D, abs(P), N


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    by_step, by_distance = parts[0] == "1", parts[1] == "1"
    S, D, P, E = (F(x) for x in parts[2:6])
    N = int(parts[6])
    r = generate(by_step, by_distance, S, D, P, E, N)
    if isinstance(r, str):
        print(r)
    else:
        value, D, P, count = r
        picks = sorted({0, min(1, count - 1), count // 2, count - 1})
        print(count, repr(float(D)), repr(float(P)), " ".join(f"{i}:{float(value(i))!r}" for i in picks))
