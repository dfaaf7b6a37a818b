"""Runs the bar demonstration, decodes its PNG and compares its JSON with
values worked out here from the demonstration's data: the value axis of the
stacked chart spans the most negative and the most positive same-sign sums
of the three series, the 100 % chart 0..100, the self-stacked series reaches
the sum of its values in bars narrower than its slot; the second side-all
series continues after the first one's points; three bars share each
category of the side-by-side chart, the stacked series one column; every
cell holds more than its background colour.

usage: bars_demo_check.py <demonstration program>
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "canvas"))
from sampler_check import decode_png  # noqa: E402

STACKED = [[3, 2, 4, 1, 2], [-2, 1, -1, 2, -3], [4, 3, 2, 2, 1]]
SELF_STACK = [2, 3, 5]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "bars.png")
        subprocess.run([sys.argv[1], png], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        with open(os.path.join(tmp, "bars.json"), encoding="utf-8") as f:
            facts = json.load(f)
        with open(png, "rb") as f:
            width, height, bpp, rows = decode_png(f.read())
    charts = {c["name"]: c for c in facts["charts"]}
    pos = [sum(v for v in col if v > 0) for col in zip(*STACKED)]
    neg = [sum(v for v in col if v < 0) for col in zip(*STACKED)]
    stacked = charts["stacked"]
    if (stacked["valueMinimum"], stacked["valueMaximum"]) != (min(neg), max(pos)):
        failures.append("stacked extent %s..%s, expected %s..%s"
                        % (stacked["valueMinimum"], stacked["valueMaximum"], min(neg), max(pos)))
    if stacked["numBars"] != 1:
        failures.append("stacked series in %s columns" % stacked["numBars"])
    percent = charts["percent"]
    if (percent["valueMinimum"], percent["valueMaximum"]) != (0, 100):
        failures.append("100 %% extent %s..%s" % (percent["valueMinimum"], percent["valueMaximum"]))
    if charts["selfstack"]["selfStackMaximum"] != sum(SELF_STACK):
        failures.append("self stack reaches %s" % charts["selfstack"]["selfStackMaximum"])
    # Three self-stacked series: one slot each and the side margin's, 70 %.
    if not 0 < charts["selfstack"]["barWidth"] < 600 / 4:
        failures.append("self-stacked bars %s pixels wide" % charts["selfstack"]["barWidth"])
    # The second side-all series follows the first one's 5 points: 5..8.
    if charts["sideall"]["secondLargestX"] != 8:
        failures.append("side all: second series ends at %s" % charts["sideall"]["secondLargestX"])
    if charts["side"]["numBars"] != 3 or charts["side"]["barWidth"] <= 0 or charts["side"]["barWidth"] % 2:
        failures.append("side by side: %s bars of %s pixels" % (charts["side"]["numBars"], charts["side"]["barWidth"]))
    cw, ch = facts["cellWidth"], facts["cellHeight"]
    for k, c in enumerate(facts["charts"]):
        x0, y0 = (k % 3) * cw, (k // 3) * ch
        colours = {rows[y][x * bpp:x * bpp + 3] for y in range(y0, y0 + ch, 7) for x in range(x0, x0 + cw, 7)}
        if len(colours) < 4:
            failures.append("%s: only %d colours" % (c["name"], len(colours)))
    if width != 3 * cw or height != 3 * ch:
        failures.append("sheet of %dx%d" % (width, height))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
