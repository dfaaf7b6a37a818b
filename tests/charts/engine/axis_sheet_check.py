"""Runs the axis sheet, decodes its PNG and compares its JSON with values
worked out here from the sheet's data: ranges that hold the data, label
values on one 1-2-5 step inside the range and evenly spaced in pixels,
label texts formatted here (thousands separators, dates through Python's
datetime from the day count since 30 December 1899, mantissa and exponent),
decades of the logarithmic axis, the custom axes' halves of the plot
rectangle, the inverted axis' direction, the 3D box's depth, the room that
angled labels take, two-line labels, point labels as axis labels, and
marks standing above their points.

usage: axis_sheet_check.py <sheet program>
"""
import datetime
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "canvas"))
from sampler_check import decode_png  # noqa: E402

SIZE = (1320, 900)
EPOCH = datetime.datetime(1899, 12, 30)


class Failures(list):
    def check(self, ok, what):
        if not ok:
            self.append(what)


def axis(chart, name):
    return next(a for a in chart["axes"] if a["name"] == name)


def grouped(v):
    """'#,##0.###' of a value, as the format spells it."""
    text = "%.3f" % v
    whole, frac = text.split(".")
    sign = "-" if whole.startswith("-") else ""
    whole = whole.lstrip("-")
    groups = []
    while len(whole) > 3:
        groups.insert(0, whole[-3:])
        whole = whole[:-3]
    groups.insert(0, whole)
    frac = frac.rstrip("0")
    return sign + ",".join(groups) + ("." + frac if frac else "")


def is_nice(step):
    e = math.floor(math.log10(step))
    m = step / 10 ** e
    return any(abs(m - k) < 1e-9 for k in (1, 2, 5, 10))


def check_linear(f, a, lo, hi, where):
    f.check(a["minimum"] <= lo and a["maximum"] >= hi, "%s: range %s..%s misses the data %s..%s"
            % (where, a["minimum"], a["maximum"], lo, hi))
    t = sorted(a["ticks"])
    f.check(len(t) >= 2, "%s: fewer than two labels" % where)
    if len(t) < 2:
        return
    eps = 1e-9 * max(1.0, abs(a["maximum"] - a["minimum"]))
    f.check(all(a["minimum"] - eps <= v <= a["maximum"] + eps for v in t), "%s: a label outside the range" % where)
    steps = [b - c for b, c in zip(t[1:], t)]
    f.check(all(abs(s - steps[0]) <= 1e-9 * steps[0] for s in steps), "%s: uneven label steps %s" % (where, steps))
    f.check(is_nice(steps[0]) or a["datetime"], "%s: step %s is not 1, 2 or 5 times a power of ten" % (where, steps[0]))
    px = [p for _, p in sorted(zip(a["ticks"], a["tickPixels"]))]
    gaps = [b - c for b, c in zip(px[1:], px)]
    f.check(max(gaps) - min(gaps) <= 1, "%s: label pixels not evenly spaced %s" % (where, px))
    f.check(len(a["labels"]) == len(a["ticks"]), "%s: a label text per value" % where)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "sheet.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([sys.argv[1], png], check=True, env=env, timeout=120)
        with open(png, "rb") as fh:
            width, height, bpp, rows = decode_png(fh.read())
        with open(os.path.join(tmp, "sheet.json")) as fh:
            sheet = json.load(fh)
    f = Failures()
    f.check((width, height) == SIZE, "sheet size %dx%d" % (width, height))
    colours = {rows[y][x:x + 3] for y in range(0, height, 3) for x in range(0, width * bpp, bpp * 3)}
    f.check(len(colours) >= 12, "the sheet looks blank (%d colours)" % len(colours))

    charts = {c["name"]: c for c in sheet["charts"]}
    cw, ch = sheet["cellWidth"], sheet["cellHeight"]
    for c in sheet["charts"]:
        l, t, r, b = c["plotRect"]
        f.check(0 <= l < r <= cw and 0 <= t < b <= ch, "%s: plot rectangle %s outside its cell" % (c["name"], c["plotRect"]))
        for a in c["axes"]:
            if a["horizontal"] and a["drawn"]:
                f.check(a["pixelStart"] == l and a["pixelEnd"] == r, "%s %s: spans %d..%d, not the plot width"
                        % (c["name"], a["name"], a["pixelStart"], a["pixelEnd"]))

    # Every point of the sheet lies inside its axes' ranges, the ones at the
    # ends of a range included.
    for c in sheet["charts"]:
        f.check(c["visible"] == [0, len(c["points"]) - 1],
                "%s: points %s of %d drawn" % (c["name"], c["visible"], len(c["points"])))

    numeric = charts["numeric"]
    xs = [i * 5 for i in range(21)]
    ys = [3 + math.sin(i * 0.4) * 40 for i in range(21)]
    bottom = axis(numeric, "Bottom")
    check_linear(f, bottom, min(xs), max(xs), "numeric bottom")
    f.check(bottom["labels"] == ["%d" % v for v in bottom["ticks"]], "numeric bottom texts %s" % bottom["labels"])
    left = axis(numeric, "Left")
    check_linear(f, left, min(ys), max(ys), "numeric left")
    f.check(left["labels"] == [grouped(v) for v in left["ticks"]], "numeric left texts %s" % left["labels"])
    f.check(not axis(numeric, "Top")["drawn"] and not axis(numeric, "Right")["drawn"], "numeric: unused axes drawn")

    dates = charts["datetime"]
    bottom = axis(dates, "Bottom")
    start = (datetime.datetime(2024, 1, 1) - EPOCH).days
    check_linear(f, bottom, start, start + 11 * 30.5, "date bottom")
    expected = [(EPOCH + datetime.timedelta(days=v)).strftime("%d.%m.%Y") for v in bottom["ticks"]]
    f.check(bottom["labels"] == expected, "date texts %s, expected %s" % (bottom["labels"], expected))

    log = axis(charts["logarithmic"], "Left")
    f.check(log["logarithmic"], "the logarithmic axis is not")
    f.check(sorted(log["ticks"]) == [1, 10, 100, 1000], "decades %s" % log["ticks"])
    f.check(sorted(log["labels"], key=lambda s: float(s.replace(",", ""))) == ["1", "10", "100", "1,000"],
            "decade texts %s" % log["labels"])
    px = [p for _, p in sorted(zip(log["ticks"], log["tickPixels"]))]
    gaps = [c - b for b, c in zip(px[1:], px)]
    f.check(max(gaps) - min(gaps) <= 1 and gaps[0] > 0, "decades not evenly spaced upward %s" % px)

    custom = charts["custom"]
    l, t, r, b = custom["plotRect"]
    half = t + round((b - t) * 0.5)
    upper, lower = axis(custom, "Custom0-50"), axis(custom, "Custom50-100")
    f.check(abs(upper["pixelStart"] - t) <= 1 and abs(upper["pixelEnd"] - half) <= 1,
            "upper custom axis at %d..%d, expected %d..%d" % (upper["pixelStart"], upper["pixelEnd"], t, half))
    f.check(abs(lower["pixelStart"] - half) <= 1 and abs(lower["pixelEnd"] - b) <= 1,
            "lower custom axis at %d..%d, expected %d..%d" % (lower["pixelStart"], lower["pixelEnd"], half, b))
    check_linear(f, upper, 0, 100, "upper custom")
    check_linear(f, lower, -35, 0, "lower custom")
    f.check(not axis(custom, "Left")["drawn"], "the left axis is drawn though no series uses it")

    inv = charts["inverted"]
    bottom, left = axis(inv, "Bottom"), axis(inv, "Left")
    f.check(bottom["inverted"] and bottom["pixelOfMinimum"] > bottom["pixelOfMaximum"],
            "the inverted bottom axis runs left to right")
    f.check(not left["inverted"] and left["pixelOfMinimum"] > left["pixelOfMaximum"], "the left axis runs downward")

    box = charts["styles3d"]
    f.check(box["depthPixels"] > 0, "the 3D box has no depth")
    f.check(axis(box, "Depth")["drawn"], "the depth axis is not drawn")

    # Labels at 45, 90, 180 and 270 degrees on all four sides: each side
    # takes room from the plot rectangle, where the numeric chart has none
    # at the top and right.
    angles = charts["angles"]
    nl, nt, nr, nb = numeric["plotRect"]
    al, at, ar, ab = angles["plotRect"]
    f.check(at > nt and ar < nr, "angled top and right labels take no room: %s" % angles["plotRect"])
    for name, angle in (("Bottom", 45), ("Left", 90), ("Top", 180), ("Right", 270)):
        a = axis(angles, name)
        f.check(a["drawn"] and a["angle"] == angle, "%s labels at %s" % (name, a["angle"]))
        f.check(a["labels"] == [grouped(v) for v in a["ticks"]], "%s texts %s" % (name, a["labels"]))
    check_linear(f, axis(angles, "Top"), 0, 1000, "angled top")

    # Two-line text labels (the band counts one line, as labels along the
    # axis always do).
    multi = charts["multiline"]
    bottom = axis(multi, "Bottom")
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"]
    f.check(sorted(zip(bottom["ticks"], bottom["labels"])) == [(i, m + "\r2024") for i, m in enumerate(months)],
            "two-line labels %s" % bottom["labels"])
    left = axis(multi, "Left")

    def exponent(v):
        e = math.floor(math.log10(abs(v)) + 1e-12)
        return "%.1fE%s%d" % (v / 10 ** e, "+" if e >= 0 else "-", abs(e))

    f.check(sorted(left["ticks"]) == [0.1, 1, 10, 100, 1000], "exponent decades %s" % left["ticks"])
    f.check(left["labels"] == [exponent(v) for v in left["ticks"]], "exponent texts %s" % left["labels"])

    # Point labels become the bottom labels of the marks chart.
    marks = axis(charts["marks"], "Bottom")
    f.check(sorted(zip(marks["ticks"], marks["labels"])) == [(i, "P%d" % i) for i in range(6)],
            "point labels %s" % marks["labels"])

    # Marks stand above their points on callouts, inside the chart's cell;
    # charts without visible marks have none.
    for name in ("marks", "styles3d"):
        c = charts[name]
        f.check(len(c["marks"]) == len(c["points"]), "%s: %d marks for %d points" % (name, len(c["marks"]), len(c["points"])))
        for i, l, t, r, b in c["marks"]:
            x, y = c["points"][i]
            f.check(l < x < r and b < y, "%s: mark %d at %s not above its point %s" % (name, i, (l, t, r, b), (x, y)))
            f.check(0 <= t and b <= ch, "%s: mark %d outside the cell" % (name, i))
    f.check(not charts["numeric"]["marks"], "hidden marks were drawn")

    for line in f:
        print(line)
    return 1 if f else 0


if __name__ == "__main__":
    sys.exit(main())
