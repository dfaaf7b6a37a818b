#!/usr/bin/env python3
"""What a positioning report evaluates, from the readings as measured.

Written from the report's rules, independent of the C++ evaluation:
- a cycle begun and left empty is no cycle;
- a linear run measured forward only: every backward value counts as 0 (the
  report's reversal rows are computed from these);
- a linear two-way run: a target without its backward value is no
  measurement of that cycle;
- a linear run evaluates its complete cycles, those holding every target (as
  many as the longest cycle holds): a cycle stopped early, the first one as
  well as any later one, is left out; when no cycle is complete, the longest
  stopped one is evaluated;
- a pilgrim-step run (method 1..3): a target without its backward value is
  left out of its cycle, and every cycle ends where the last one ends (an
  interrupted pass leaves the earlier cycles one target longer);
- an MPS axis keeps every cycle that holds a reading: each target (of the
  longest cycle) has its mean taken over the cycles that measured it,
  forward and backward apart.

Input (JSON file): {"method": 0..3, "forward_only": bool, "mps": bool,
"cycles": [[[a, r], ...], ...]} with r null where no backward value was read.
Prints "kept n", then per target j "mean j forward backward", and, unless
"mps", "comp j value" (the compensation error: the centre of the means, or
the forward mean on a one-way run, minus the first target's) and, when two
cycles or more are kept, the figures of iso230_oracle.py at the coverage
factor 3.
"""
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from iso230_oracle import figures  # noqa: E402


def kept_cycles(run):
    cycles = [c for c in run["cycles"]]
    while len(cycles) > 1 and not cycles[-1]:
        cycles.pop()
    if run["method"] == 0 and run["forward_only"]:
        cycles = [[[a, 0.0] for a, _ in c] for c in cycles]
    else:
        cycles = [[[a, r] for a, r in c if r is not None] for c in cycles]
    if run["method"] == 0:
        n = max(len(c) for c in cycles)
        return [c for c in cycles if len(c) == n]
    n = len(cycles[-1])
    return [c[:n] for c in cycles]


def mps_means(run):
    cycles = [c for c in run["cycles"] if c]
    n = max(len(c) for c in cycles)
    out = []
    for j in range(n):
        fwd = [c[j][0] for c in cycles if j < len(c)]
        bwd = [c[j][1] for c in cycles if j < len(c) and c[j][1] is not None]
        out.append((np.mean(fwd), np.mean(bwd) if bwd else 0.0))
    return len(cycles), out


def main(argv):
    with open(argv[1]) as fh:
        run = json.load(fh)
    if run.get("mps"):
        kept, means = mps_means(run)
        print(f"kept {kept}")
        for j, (f, b) in enumerate(means):
            print(f"mean {j} {float(f)!r} {float(b)!r}")
        return 0
    cycles = kept_cycles(run)
    print(f"kept {len(cycles)}")
    fwd = np.array([[p[0] for p in c] for c in cycles], dtype=float)
    bwd = np.array([[p[1] for p in c] for c in cycles], dtype=float)
    mf, mb = fwd.mean(axis=0), bwd.mean(axis=0)
    for j in range(len(mf)):
        print(f"mean {j} {float(mf[j])!r} {float(mb[j])!r}")
    one_way = run["method"] == 0 and run["forward_only"]
    centre = mf if one_way else (mf + mb) / 2
    for j in range(len(centre)):
        print(f"comp {j} {float(centre[j] - centre[0])!r}")
    if len(cycles) < 2:
        return 0  # no deviation from a single cycle
    for name, value in figures(fwd, bwd, 3.0).items():
        print(f"{name} {value!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
