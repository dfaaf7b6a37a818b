"""Runs the chart demonstration, decodes its PNG and compares its JSON with
values worked out here: every cell drawn, the positioning chart's left axis
as the margin rule and the number-format rule give it from the report's own
extremes, the zero line, the axis titles and the skipped point; the fast
line's 10^6 points inside its axes (numpy over the same formula); twelve
pointer styles; the stacked areas' sums inside the left axis; the zoomed
chart's ranges after the rubber band and the pan dragged through its
handlers.

usage: chart_demo_check.py <demonstration program>
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "canvas"))
from sampler_check import decode_png  # noqa: E402

COLS, ROWS = 3, 2


class Failures(list):
    def check(self, ok, what):
        if not ok:
            self.append(what)


def format_for_range(a, b):
    """Mask and step of an axis for a..b: '#####' and 1 for an empty range,
    else '#####0.' and k '#' with k the smallest k >= 1 with 10^-k below
    |a - b| / 100, and a tenth of the range."""
    s = abs(a - b) / 100
    if s == 0:
        return "#####", 1.0
    k = 1
    while not 10.0 ** -k < s:
        k += 1
    return "#####0." + "#" * k, abs(a - b) / 10


def close(a, b, eps=1e-9):
    return abs(a - b) <= eps * max(1.0, abs(a), abs(b))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "demo.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([sys.argv[1], png], check=True, env=env, timeout=300)
        with open(png, "rb") as fh:
            width, height, bpp, rows = decode_png(fh.read())
        with open(os.path.join(tmp, "demo.json")) as fh:
            demo = json.load(fh)
    f = Failures()
    cw, ch = demo["cellWidth"], demo["cellHeight"]
    f.check((width, height) == (cw * COLS, ch * ROWS), "sheet size %dx%d" % (width, height))
    charts = {c["name"]: c for c in demo["charts"]}
    f.check(len(charts) == COLS * ROWS, "%d charts" % len(charts))
    for k, c in enumerate(demo["charts"]):
        x0, y0 = (k % COLS) * cw, (k // COLS) * ch
        colours = {rows[y][x * bpp:x * bpp + 3] for y in range(y0, y0 + ch, 2) for x in range(x0, x0 + cw, 2)}
        f.check(len(colours) >= 6, "%s: the cell looks blank (%d colours)" % (c["name"], len(colours)))

    p = charts["positioning"]
    lo, hi = p["recordedMinY"], p["recordedMaxY"]
    e = abs(hi - lo) * 0.05
    left = p["left"]
    f.check(not left["automatic"], "positioning: the left axis still ranges automatically")
    f.check(close(left["minimum"], lo - e) and close(left["maximum"], hi + e),
            "positioning: left %s..%s, expected %s..%s" % (left["minimum"], left["maximum"], lo - e, hi + e))
    mask, step = format_for_range(lo - e, hi + e)
    f.check(left["format"] == mask and close(left["increment"], step),
            "positioning: left format %s by %s, expected %s by %s" % (left["format"], left["increment"], mask, step))
    mask, step = format_for_range(0, 100)  # targets 0..100 mm
    f.check(p["bottom"]["format"] == mask and close(p["bottom"]["increment"], step),
            "positioning: bottom format %s by %s" % (p["bottom"]["format"], p["bottom"]["increment"]))
    f.check(p["zeroLinePoints"] == (2 if lo - e < 0 < hi + e else 0), "positioning: zero line %s" % p["zeroLinePoints"])
    f.check(p["leftTitle"] == "Error [ \u00b5m ]" and p["bottomTitle"] == "Distance [ mm ]",
            "positioning: titles %r, %r" % (p["leftTitle"], p["bottomTitle"]))
    f.check(p["livePoints"] == 11 and p["liveNulls"] == 1, "positioning: the skipped point is not a null")
    f.check(p["legendAlignment"] == "bottom", "positioning: legend not at the bottom")

    fl = charts["fastline"]
    f.check(fl["points"] == 10 ** 6, "fastline: %s points" % fl["points"])
    i = numpy.arange(10 ** 6, dtype=numpy.int64)
    t = i / 1000.0
    y = 50 * numpy.sin(t / 80) * numpy.exp(-t / 700) + ((i * 7919) % 1000) / 100.0 - 5
    f.check(fl["left"]["minimum"] <= y.min() and fl["left"]["maximum"] >= y.max(),
            "fastline: left %s..%s misses %s..%s" % (fl["left"]["minimum"], fl["left"]["maximum"], y.min(), y.max()))
    mask, step = format_for_range(0, t[-1])
    f.check(fl["bottom"]["format"] == mask and close(fl["bottom"]["increment"], step),
            "fastline: bottom format %s by %s" % (fl["bottom"]["format"], fl["bottom"]["increment"]))

    f.check(charts["pointers"]["styles"] == 12 and charts["pointers"]["series"] == 12, "pointers: not twelve styles")

    st = charts["stacked"]
    sums = [sum(2 + k + math.sin(i / 3.0 + k) for k in range(3)) for i in range(21)]
    f.check(st["left"]["maximum"] >= max(sums) - 1e-9 and st["left"]["maximum"] < max(sums) + 1,
            "stacked: left maximum %s for the largest sum %s" % (st["left"]["maximum"], max(sums)))

    z = charts["zoomed"]
    # The band was dragged over x 40..90 and y -5..12 (to the pixel).
    f.check(abs(z["zoomFrom"] - 40) < 1 and abs(z["zoomTo"] - 90) < 1,
            "zoomed: the band gave x %s..%s" % (z["zoomFrom"], z["zoomTo"]))
    f.check(abs(z["zoomLeftFrom"] + 5) < 0.5 and abs(z["zoomLeftTo"] - 12) < 0.5,
            "zoomed: the band gave y %s..%s" % (z["zoomLeftFrom"], z["zoomLeftTo"]))
    f.check(abs(z["pan"] - z["panExpected"]) <= 0.02 * z["panExpected"],
            "zoomed: panned by %s, expected %s" % (z["pan"], z["panExpected"]))
    width = z["zoomTo"] - z["zoomFrom"]
    f.check(abs((z["bottom"]["maximum"] - z["bottom"]["minimum"]) - width) < 1e-6 * width,
            "zoomed: the pan changed the width of the range")
    f.check(not z["bottom"]["automatic"] and not z["left"]["automatic"], "zoomed: axes still automatic")

    for line in f:
        print(line)
    return 1 if f else 0


if __name__ == "__main__":
    sys.exit(main())
