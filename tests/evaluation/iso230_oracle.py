#!/usr/bin/env python3
"""Positioning figures of a linear axis, computed from the raw readings.

Independent of the C++ evaluation: the means and standard deviations are taken
from the readings with numpy, and the figures follow the definitions of the
positioning standards with the coverage factor k as a parameter (k = 2 in the
current edition of the ISO positioning test; the measuring program uses 3).

Usage:
  iso230_oracle.py --selftest
  iso230_oracle.py RUN.json [--k K]
RUN.json: {"forward": [[cycle 0 readings per target], ...],
           "backward": [[...], ...]}  (one list per cycle, same unit throughout)
Prints one "name value" line per figure.
"""
import json
import sys

import numpy as np


def figures(forward, backward, k):
    f = np.asarray(forward, dtype=float)  # cycles x targets
    b = np.asarray(backward, dtype=float)
    mf, mb = f.mean(axis=0), b.mean(axis=0)
    sf, sb = f.std(axis=0, ddof=1), b.std(axis=0, ddof=1)
    both = np.vstack([f, b])  # 2n readings per target
    sp = both.std(axis=0, ddof=1)
    rev = mf - mb  # reversal value B_i, signed
    centre = (mf + mb) / 2
    rf, rb = 2 * k * sf, 2 * k * sb
    ri = np.maximum(np.maximum(k * sf + k * sb + np.abs(rev), rf), rb)
    out = {
        # accuracy
        "A_fwd": (mf + k * sf).max() - (mf - k * sf).min(),
        "A_bwd": (mb + k * sb).max() - (mb - k * sb).min(),
        "A": max((mf + k * sf).max(), (mb + k * sb).max()) - min((mf - k * sf).min(), (mb - k * sb).min()),
        "A_pooled": (centre + k * sp).max() - (centre - k * sp).min(),
        # repeatability
        "R_fwd": rf.max(),
        "R_bwd": rb.max(),
        "R": ri.max(),
        "R_pooled": 2 * k * sp.max(),
        # systematic positional deviation
        "E_fwd": mf.max() - mf.min(),
        "E_bwd": mb.max() - mb.min(),
        "E": max(mf.max(), mb.max()) - min(mf.min(), mb.min()),
        "M": centre.max() - centre.min(),
        # reversal
        "B": np.abs(rev).max(),
        "B_mean": rev.mean(),
        # half the range of the forward readings at a point (JIS B 6330
        # repeatability), signed: -80 and +80 are 160 apart
        "spread": ((f.max(axis=0) - f.min(axis=0)) / 2).max(),
    }
    # Position scatter Ps_i = 6 times the mean of the two directions' standard
    # deviations, reversal span U_i, and the positional uncertainty P.
    ps = 6 * (sf + sb) / 2
    u = np.abs(rev)
    out.update({
        "Pa": centre.max() - centre.min(),
        "Ps_max": ps.max(),
        "Ps_mean": ps.mean(),
        "U": u.max(),
        "PsU": (ps + u).max(),
        "P": (centre + (u + ps) / 2).max() - (centre - (u + ps) / 2).min(),
    })
    return {name: float(v) for name, v in out.items()}


def selftest():
    """Hand-worked examples whose readings give exact means and deviations.

    Three cycles per target with readings m - d, m, m + d give s = d.
    """
    # Three targets. Forward: (1,2,3) (0,2,4) (-2,-2,-2); backward:
    # (-1,0,1) (1,1,1) (-5,-3,-1). Means 2, 2, -2 and 0, 1, -3; deviations
    # 1, 2, 0 and 1, 0, 2; reversal 2, 1, 1; centres 1, 1.5, -2.5.
    fwd = [[1, 0, -2], [2, 2, -2], [3, 4, -2]]
    bwd = [[-1, 1, -5], [0, 1, -3], [1, 1, -1]]
    got = figures(fwd, bwd, 2)
    expected = {
        # A_fwd: max(2+2, 2+4, -2) - min(2-2, 2-4, -2) = 6 + 2
        "A_fwd": 8.0,
        # A_bwd: max(0+2, 1, -3+4) - min(0-2, 1, -3-4) = 2 + 7
        "A_bwd": 9.0,
        "A": 13.0,           # 6 - (-7)
        "R_fwd": 8.0,        # 4 * 2
        "R_bwd": 8.0,
        "R": 8.0,            # max(2+2+2, 8, 8)
        "E_fwd": 4.0, "E_bwd": 4.0, "E": 5.0,
        "M": 4.0,            # 1.5 - (-2.5)
        "B": 2.0, "B_mean": 4.0 / 3,
    }
    bad = [f"{k}: {got[k]} != {v}" for k, v in expected.items() if abs(got[k] - v) > 1e-12]
    # Two targets. Forward (0,1,2) (4,4,4), backward (0,0,0) (0,2,4): means
    # 1, 4 and 0, 2; deviations 1, 0 and 0, 2; Ps 3 and 6; U 1 and 2; centres
    # 0.5 and 3; bands 0.5 ± 2 and 3 ± 4.
    got = figures([[0, 4], [1, 4], [2, 4]], [[0, 0], [0, 2], [0, 4]], 3)
    expected = {"Pa": 2.5, "Ps_max": 6.0, "Ps_mean": 4.5, "U": 2.0, "PsU": 8.0, "P": 8.5}
    bad += [f"{k}: {got[k]} != {v}" for k, v in expected.items() if abs(got[k] - v) > 1e-12]
    # One target read -80 and +80 forward: half the range is 80.
    got = figures([[-80.0], [80.0]], [[0.0], [0.0]], 3)
    bad += [f"spread: {got['spread']} != 80" for _ in [0] if abs(got["spread"] - 80.0) > 1e-12]
    for line in bad:
        print(line, file=sys.stderr)
    return not bad


def main(argv):
    if len(argv) >= 2 and argv[1] == "--selftest":
        ok = selftest()
        print("selftest ok" if ok else "selftest FAILED")
        return 0 if ok else 1
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    k = 3.0
    if "--k" in argv:
        k = float(argv[argv.index("--k") + 1])
    with open(argv[1]) as fh:
        run = json.load(fh)
    for name, value in figures(run["forward"], run["backward"], k).items():
        print(f"{name} {value!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
