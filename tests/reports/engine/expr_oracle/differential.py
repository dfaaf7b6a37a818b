#!/usr/bin/python3
"""Differential run: seeded expression texts through the engine's driver
program and through the independent evaluator in this folder; every line
must agree (DRIVER.md has the line format and the world both sides set up).

Usage: differential.py DRIVER [--count N] [--seed S] [--show K] [--jobs J]
Exit 0 when all cases agree; otherwise the first K disagreements are printed,
with a count per kind of disagreement.
"""

import argparse
import collections
import multiprocessing
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.setrecursionlimit(20000)
import generate  # noqa: E402
import oracle  # noqa: E402
import oracle_cases  # noqa: E402

_ctx = None


def _work(chunk):
    global _ctx
    if _ctx is None:
        sys.setrecursionlimit(20000)
        _ctx = oracle.Context()
    return [oracle.line_for(_ctx.run(t)).encode("utf-8", "surrogatepass") for t in chunk]


def expected(texts, jobs):
    size = 2000
    chunks = [texts[i:i + size] for i in range(0, len(texts), size)]
    if jobs <= 1:
        return [line for c in chunks for line in _work(c)]
    with multiprocessing.Pool(jobs) as pool:
        return [line for part in pool.map(_work, chunks) for line in part]


def category(want, got):
    wk = want.split(b"\t", 1)[0].decode()
    gk = got.split(b"\t", 1)[0].decode(errors="replace")
    wm = want.split(b"\t", 1)[-1].decode("utf-8", "replace")[:28] if wk == "error" else ""
    gm = got.split(b"\t", 1)[-1].decode("utf-8", "replace")[:28] if gk == "error" else ""
    return "oracle %s %s| driver %s %s" % (wk, wm, gk, gm)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("driver")
    ap.add_argument("--count", type=int, default=100000)
    ap.add_argument("--seed", type=int, default=19)
    ap.add_argument("--show", type=int, default=25)
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()

    t0 = time.time()
    texts = generate.cases(a.seed, a.count, [t for t, _ in oracle_cases.CASES])
    data = b"".join(t.encode("utf-8") + b"\n" for t in texts)
    drv = subprocess.Popen([a.driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = {}

    def talk():
        out["stdout"], out["stderr"] = drv.communicate(data)
    th = threading.Thread(target=talk)
    th.start()
    want = expected(texts, a.jobs)
    th.join()
    got = out["stdout"].split(b"\n")
    if got and got[-1] == b"":
        got.pop()
    t1 = time.time()
    if drv.returncode != 0:
        print("driver exited with %d: %s" % (drv.returncode, out["stderr"].decode(errors="replace")[-2000:]))
    if len(got) != len(texts):
        print("driver wrote %d lines for %d cases" % (len(got), len(texts)))

    bad = []
    cats = collections.Counter()
    for i, t in enumerate(texts):
        g = got[i] if i < len(got) else b"<no line>"
        if want[i] != g:
            bad.append(i)
            cats[category(want[i], g)] += 1
    for i in bad[:a.show]:
        g = got[i] if i < len(got) else b"<no line>"
        print("case %d: %r\n  oracle: %r\n  driver: %r" % (i, texts[i], want[i].decode("utf-8", "replace"),
                                                         g.decode("utf-8", "replace")))
    if bad:
        print("\nby kind:")
        for c, n in cats.most_common(40):
            print("  %6d  %s" % (n, c))
    print("%d cases (seed %d), %d disagree, %.1f s" % (len(texts), a.seed, len(bad), t1 - t0))
    ok = not bad and drv.returncode == 0 and len(got) == len(texts)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
