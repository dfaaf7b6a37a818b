#!/usr/bin/python3
"""The rotary link calibration's verdict, written from its rules with numpy.

The two readings are the laser's chord change (mm x 1000) one 5-degree step
forward (q) and one back (s) of a table of radius r whose arm starts at the
angle beta: q = r (sin(beta + 5deg) - sin beta), s = r (sin(beta - 5deg) -
sin beta). Valid when 4.3 < |q| < 4.7, 4.3 <= |s| <= 4.7 and the signs are
opposite; the forward reading is then the positive one.

Reads lines "q s" and prints per line "1|beta|r|rlabel|betalabel" or
"0|q-label|s-label"; labels are fixed-point with 5 significant digits shown
with 5 decimals.
"""
import sys

import numpy as np

A = np.radians(5.0)


def label(v):
    rounded = float("%.4e" % v)  # five significant digits
    text = "%.5f" % rounded
    # A number shown as all zeros carries no sign.
    return text[1:] if text.startswith("-") and float(text) == 0 else text


for line in sys.stdin:
    if not line.strip():
        continue
    q, s = (float(x) for x in line.split())
    valid = 4.3 < abs(q) < 4.7 and 4.3 <= abs(s) <= 4.7 and np.sign(q) * np.sign(s) < 0
    if not valid:
        print("|".join(["0", label(q), label(s)]))
        continue
    if q < 0:
        q, s = s, q
    # q/s fixes tan(beta): q (c t - sin a) = s (c t + sin a) with c = cos a - 1.
    c = np.cos(A) - 1.0
    beta = np.arctan(np.sin(A) * (q + s) / (c * (q - s)))
    r = q / (np.sin(beta + A) - np.sin(beta))
    # The model must give back both readings.
    assert abs(r * (np.sin(beta - A) - np.sin(beta)) - s) < 1e-9
    print("|".join(["1", repr(float(beta)), repr(float(r)), "Wartosc r:" + label(r), "Wartosc beta:" + label(beta)]))
