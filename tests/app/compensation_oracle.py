#!/usr/bin/python3
"""A length as the readout compensates it, from typed environment values.

Written from the meteo part's own text, not from the program:

  t_C   = (t_F - 32) / 1.8                      (a temperature typed in F)
  p_hPa = p_mmHg * 1.33322                      (typed in mmHg)
  p_hPa = p_inHg * 1.33322 * 25.4               (typed in inHg)
  P     = p_hPa / 1.33
  N     = 0.3836391 P (1 + P 1e-6 (0.817 - 0.0133 t)) / (1 + 0.003661 t)
          - 3.033 RH exp(0.057627 t) 0.001
  k     = 1e6 / (N + 1e6)                       (the air factor)
  x_c   = x k / ((t_mat - t_ref) alpha + 1)

Reads lines "air T_UNIT material humidity pressure P_UNIT t_ref alpha x"
(T_UNIT C or F, P_UNIT hPa, mmHg or inHg) and prints x_c per line with 17
significant digits.
"""
import math
import sys


def celsius(value, unit):
    return value if unit == "C" else (value - 32.0) / 1.8


def hectopascal(value, unit):
    if unit == "hPa":
        return value
    if unit == "mmHg":
        return value * 1.33322
    return value * 1.33322 * 25.4


def air_factor(t, rh, p):
    big_p = p / 1.33
    n = (0.3836391 * big_p * (1 + big_p * 1e-6 * (0.817 - 0.0133 * t)) / (1 + 0.003661 * t)
         - 3.033 * rh * math.exp(0.057627 * t) * 0.001)
    return 1e6 / (n + 1e6)


for line in sys.stdin:
    f = line.split()
    if len(f) != 9:
        continue
    air = celsius(float(f[0]), f[1])
    material = celsius(float(f[2]), f[1])
    rh = float(f[3])
    p = hectopascal(float(f[4]), f[5])
    t_ref, alpha, x = float(f[6]), float(f[7]), float(f[8])
    k = air_factor(air, rh, p)
    print("%.17g" % (x * k / ((material - t_ref) * alpha + 1)))
