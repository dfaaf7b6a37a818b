#!/usr/bin/python3
"""The amplitude spectrum of samples read from stdin (one per line), as the
FFT page defines it: |X_k| * 4 / n for k = 0 .. n/2 - 1, X = numpy's rfft.
Prints the peak's bin (k >= 1) and its amplitude."""
import sys

import numpy as np

x = np.array([float(l) for l in sys.stdin if l.strip()])
n = len(x)
amp = np.abs(np.fft.rfft(x))[: n // 2] * 4.0 / n
k = 1 + int(np.argmax(amp[1:]))
print(k, repr(float(amp[k])))
