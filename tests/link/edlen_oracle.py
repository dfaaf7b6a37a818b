#!/usr/bin/python3
"""Refractive index of air by the modified Edlen equation of Birch and Downs.

K. P. Birch, M. J. Downs, "An updated Edlen equation for the refractive index
of air", Metrologia 30 (1993) 155-162, with the correction of Metrologia 31
(1994) 315-316:

  (n - 1)_s   = [8342.54 + 2406147 / (130 - s^2) + 15998 / (38.9 - s^2)] * 1e-8
  (n - 1)_tp  = p (n - 1)_s / 96095.43 * [1 + 1e-8 (0.601 - 0.00972 t) p]
                / (1 + 0.0036610 t)
  n_tpf - n_tp = -f (3.7345 - 0.0401 s^2) * 1e-10

s: vacuum wavenumber in 1/um, t: temperature in degC, p: pressure in Pa,
f: partial pressure of water vapour in Pa.

The partial pressure is RH/100 times the saturation vapour pressure over
water, taken from the IAPWS-IF97 saturation-pressure equation (Wagner et al.,
J. Eng. Gas Turbines Power 122 (2000) 150), as in the NIST engineering
metrology toolbox.

Usage: edlen_oracle.py [wavelength_nm]  -- reads lines "t p_hPa rh_percent"
from stdin and prints, per line, the air factor 1/n with 17 significant
digits. "--selftest" prints the saturation pressure at 20 degC in Pa.
"""
import math
import sys

K = [
    1.16705214528e03, -7.24213167032e05, -1.70738469401e01, 1.20208247025e04,
    -3.23255503223e06, 1.49151086135e01, -4.82326573616e03, 4.05113405421e05,
    -2.38555575678e-01, 6.50175348448e02,
]


def saturation_pressure(t):
    """Saturation vapour pressure over water in Pa, t in degC."""
    T = t + 273.15
    omega = T + K[8] / (T - K[9])
    a = omega * omega + K[0] * omega + K[1]
    b = K[2] * omega * omega + K[3] * omega + K[4]
    c = K[5] * omega * omega + K[6] * omega + K[7]
    x = -b + math.sqrt(b * b - 4 * a * c)
    return 1e6 * (2 * c / x) ** 4


def refractive_index(t, p_pa, rh, wavelength_nm):
    s2 = (1000.0 / wavelength_nm) ** 2
    ns = (8342.54 + 2406147.0 / (130.0 - s2) + 15998.0 / (38.9 - s2)) * 1e-8
    ntp = p_pa * ns / 96095.43 * (1 + 1e-8 * (0.601 - 0.00972 * t) * p_pa) / (1 + 0.0036610 * t)
    f = rh / 100.0 * saturation_pressure(t)
    return 1 + ntp - f * (3.7345 - 0.0401 * s2) * 1e-10


def main():
    args = sys.argv[1:]
    if args and args[0] == "--selftest":
        print("%.6f" % saturation_pressure(20.0))
        return
    wavelength = float(args[0]) if args else 633.0
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 3:
            continue
        t, p_hpa, rh = (float(v) for v in parts)
        n = refractive_index(t, p_hpa * 100.0, rh, wavelength)
        print("%.17g" % (1.0 / n))


if __name__ == "__main__":
    main()
