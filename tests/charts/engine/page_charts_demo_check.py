"""Runs the page charts demonstration, decodes its two PNGs and compares its
JSON with values worked out here from the synthetic runs:

- flatness: the form's view and series set-up; every drawn point on its plate
  line where the line table puts it after the re-spread, with the fillers of
  the resampling windows; the highlighted line's heights from the surface
  (a bowl of 6 um: 6 sin(pi u) um along the envelope's centre line,
  6 sin(pi/3) sin(pi u) um along the grid's second horizontal line); the
  lowest point 0; the axes as the range requests and the format rule give
  them;
- MPS: the view, the five series, every face point at its node's nominal
  position plus half a millimetre per micrometre of deviation, and the worst
  pair from the brute-force oracle of the evaluation tests;
- circularity: the circle's ends found by the 30 mm scan, every sampled
  polar point's angle and radius from the ideal path, its screen position
  by the radial formula, the series drawn there in their colours;
- alignment: the spots, guide lines and arrows from the beam readings, the
  visible guide lines in the PNG at their pixel rows and columns;
- gallery: one non-blank thumbnail per sub-type, the standard types first
  in their order, the sub-type names of the types whose lists are fixed,
  every preview series with points.

usage: page_charts_demo_check.py <demonstration program>
"""
import json
import math
import os
import subprocess
import sys
import tempfile
from fractions import Fraction

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "canvas"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "evaluation"))
from sampler_check import decode_png  # noqa: E402
import mps_oracle  # noqa: E402


class Failures(list):
    def check(self, ok, what):
        if not ok:
            self.append(what)


def close(a, b, eps=1e-9):
    return abs(a - b) <= eps * max(1.0, abs(a), abs(b))


def banker(v):
    """Nearest whole number, halves to the even one."""
    return float(round(v))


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


def with_margin(lo, hi):
    e = abs(hi - lo) * 0.05
    return lo - e, hi + e


def rgb(color):
    """A TColor (0x00BBGGRR) as PNG bytes."""
    return bytes([color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF])


class Sheet:
    def __init__(self, path):
        with open(path, "rb") as fh:
            self.width, self.height, self.bpp, self.rows = decode_png(fh.read())

    def pixel(self, x, y):
        return bytes(self.rows[y][x * self.bpp:x * self.bpp + 3])

    def near(self, x, y, color, r=2):
        want = rgb(color)
        return any(self.pixel(x + dx, y + dy) == want
                   for dx in range(-r, r + 1) for dy in range(-r, r + 1)
                   if 0 <= x + dx < self.width and 0 <= y + dy < self.height)

    def colours(self, x0, y0, w, h):
        return {self.pixel(x, y) for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)}


def axis_pixel(axis, v, vertical):
    """Pixel of value v on a linear axis between its pixel ends."""
    lo, hi = axis["minimum"], axis["maximum"]
    t = (v - lo) / (hi - lo)
    if vertical:
        return axis["pixelEnd"] - t * (axis["pixelEnd"] - axis["pixelStart"])
    return axis["pixelStart"] + t * (axis["pixelEnd"] - axis["pixelStart"])


def project(c, points):
    """Screen positions of chart points (X, Y, Z) of a drawn 3D chart, by the
    3D point series' oracle (axis pixels, then the projection oracle)."""
    lines = []
    for key in ("bottom", "left", "drawnDepth"):
        a = c[key]
        lines.append("%r %r %d %d %d %d" % (a["scaleMinimum"], a["scaleMaximum"], a["pixelStart"], a["pixelEnd"],
                                            a["pixelSize"], 1 if a["inverted"] else 0))
    p = c["projection"]
    lines.append("rot %d %d %d %d %d %d %d %d %r %r %r %d %d" % (
        *p["rect"], p["depth"], p["horizOffset"], p["vertOffset"], p["zoom"], p["elevation"], p["rotation"],
        p["tilt"], p["perspective"], p["orthoAngle"]))
    lines += ["%r %r %r" % tuple(pt[:3]) for pt in points]
    out = subprocess.run([sys.executable, os.path.join(HERE, "point3d_oracle.py")], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True).stdout.split()
    return [(int(out[i]), int(out[i + 1])) for i in range(0, len(out), 2)]


def drawn_at(f, sheet, origin, c, points, colour, share, what):
    """The share of the points whose projected position has the colour
    within two pixels."""
    at = project(c, points)
    hits = sum(sheet.near(origin[0] + x, origin[1] + y, colour) for x, y in at)
    f.check(hits >= share * len(at), "%s drawn at %d of %d projected points" % (what, hits, len(at)))


# ---- flatness ---------------------------------------------------------------------------------

PLATE_W, PLATE_H, STEPS = 800.0, 600.0, 8


def plate_lines(grid, nh, nv):
    W, H = PLATE_W, PLATE_H
    if not grid:
        return [(0, 0, W, 0), (0, 0, W, H), (0, 0, 0, H), (0, H, W, 0),
                (0, H, W, H), (W, 0, W, H), (0, H / 2, W, H / 2), (W / 2, 0, W / 2, H)]
    return ([(0, H * i / (nh - 1), W, H * i / (nh - 1)) for i in range(nh)] +
            [(W * j / (nv - 1), 0, W * j / (nv - 1), H) for j in range(nv)])


def resample(positions, windows):
    """Measured positions and fillers (each with the index of the measured
    point before it), by the walk over windows closed at both ends."""
    out = []
    d0, dn = positions[0], positions[-1]
    w = (dn - d0) / windows
    p = d0
    k = 0
    while k < len(positions):
        d = positions[k]
        if p <= d <= p + w:
            out.append(("m", d, k))
            k += 1
        else:
            out.append(("f", p + w / 2, k))
        if k < len(positions) and positions[k] > p + w:
            p += w
    return out


def flatness_expected(grid, nh, nv):
    """Per line: the drawn plate points (x, y) before rounding, as (kind,
    measured index, u) where u is the fraction along the re-spread line."""
    lines = plate_lines(grid, nh, nv)
    lengths = [math.hypot(x1 - x0, y1 - y0) for x0, y0, x1, y1 in lines]
    if grid:
        X0, X1 = 0.0, max(lengths[:nh])
        Y0, Y1 = 0.0, max(lengths[nh:])
    else:
        X0, X1 = 0.0, max(lengths[i] for i in (0, 1, 3, 4, 6))
        Y0, Y1 = 0.0, max(lengths[i] for i in (1, 2, 3, 5, 7))
    W, H = X1 - X0, Y1 - Y0
    phi = math.atan(H / W)
    result = []
    for n, length in enumerate(lengths):
        measured = [Fraction(k, STEPS) for k in range(STEPS + 1)]  # fraction of the line
        if grid:
            windows = 3 * nh + 1 if n < nh else 3 * nv + 1
        else:
            windows = 10
        walked = resample(measured, windows)
        pts = []
        for kind, u, k in walked:
            u = float(u)
            if grid:
                if n < nh:
                    x, y = X0 + u * W, Y0 + n * H / (nh - 1)
                else:
                    x, y = X0 + (n - nh) * W / (nv - 1), Y0 + u * H
            elif n in (0, 4, 6):
                x, y = X0 + u * W, {0: Y0, 4: Y0 + H, 6: Y0 + H / 2}[n]
            elif n in (2, 5, 7):
                x, y = {2: X0, 5: X0 + W, 7: X0 + W / 2}[n], Y0 + u * H
            else:
                d = (X0 + u * W) / math.cos(phi)
                x = d * math.cos(phi)
                y = d * math.sin(phi) if n == 1 else H - d * math.sin(phi)
            pts.append((kind, u, x, y))
        result.append(pts)
    return result, (X0, X1, Y0, Y1)


def check_flatness(f, c, sheet, origin):
    name = c["name"]
    grid = c["method"] == "grid"
    nh, nv = c["horizontalLines"], c["verticalLines"]
    v = c["view"]
    f.check(v["view3D"] and not v["orthogonal"] and (v["elevation"], v["rotation"], v["perspective"]) == (335, 310, 0)
            and v["depthPercent"] == 75, "%s: view %s" % (name, v))
    f.check(c["series"] == 17 and len(c["lines"]) == 16, "%s: %d series" % (name, c["series"]))
    hl = c["highlight"]
    f.check((hl["penColor"], hl["penWidth"], hl["pointer"], hl["depthSize"]) == (0x0000FF, 2, False, 4),
            "%s: highlight set-up %s" % (name, hl))
    for s in c["lines"]:
        f.check((s["class"], s["penColor"], s["penWidth"], s["pointer"], s["depthSize"]) ==
                ("TPoint3DSeries", 0, 2, False, 0), "%s: line set-up %s" % (name, s))
    expected, (X0, X1, Y0, Y1) = flatness_expected(grid, nh, nv)
    h = c["highlightLine"]
    series_of = [hl if n == h else c["lines"][n] for n in range(16)]
    heights = []
    for n in range(16):
        got = series_of[n]["points"]
        want = expected[n] if n < len(expected) else []
        if len(got) != len(want):
            f.append("%s: line %d has %d points, expected %d" % (name, n, len(got), len(want)))
            continue
        for (kind, u, x, y), (gx, gy, gz) in zip(want, got):
            f.check(abs(gx - banker(x)) <= 1 and abs(gz - banker(y)) <= 1,
                    "%s: line %d point (%s, %s) drawn at (%s, %s)" % (name, n, x, y, gx, gz))
            heights.append(gy)
    f.check(min(heights) == 0, "%s: the lowest point is %s" % (name, min(heights)))
    # The highlighted line's heights, um, from the bowl (the twist and the
    # end-point lines cancel on these lines).
    amp = 6.0 if not grid else 6.0 * math.sin(math.pi / 3)
    want = expected[h]
    got = hl["points"]
    measured = [(u, amp * math.sin(math.pi * u)) for kind, u, _, _ in want if kind == "m"]
    for (kind, u, _, _), (_, gy, _) in zip(want, got):
        if kind == "m":
            hv = amp * math.sin(math.pi * u)
        else:
            # A filler takes the height interpolated between its neighbours.
            lo = max(p for p in measured if p[0] <= u)
            hi = min(p for p in measured if p[0] >= u)
            hv = lo[1] + (hi[1] - lo[1]) * (u - lo[0]) / (hi[0] - lo[0])
        f.check(abs(gy - banker(hv)) <= (0 if abs(hv - math.floor(hv) - 0.5) > 0.01 else 1),
                "%s: highlighted height at %.4f is %s, expected %.3f" % (name, u, gy, hv))
    # Axes: plate X and Y with the margin, heights 0..max with the margin,
    # formats and steps of the shown ranges.
    for key, lo, hi in (("bottom", X0, X1), ("depth", Y0, Y1)):
        a = c[key]
        m0, m1 = with_margin(lo, hi)
        f.check(not a["automatic"] and close(a["minimum"], m0) and close(a["maximum"], m1),
                "%s: %s axis %s..%s, expected %s..%s" % (name, key, a["minimum"], a["maximum"], m0, m1))
    top = c["requests"]["leftMaximum"]
    f.check(c["requests"]["leftMinimum"] == 0 and abs(top - max(heights)) <= 0.5,
            "%s: height range 0..%s for drawn heights up to %s" % (name, top, max(heights)))
    m0, m1 = with_margin(0, top)
    f.check(close(c["left"]["minimum"], m0) and close(c["left"]["maximum"], m1),
            "%s: left axis %s..%s" % (name, c["left"]["minimum"], c["left"]["maximum"]))
    f.check(c["flatnessText"] == "Flatness: %.1f \u00b5m" % top, "%s: %r" % (name, c["flatnessText"]))
    for key in ("bottom", "left", "depth"):
        a = c[key]
        mask, step = format_for_range(a["minimum"], a["maximum"])
        f.check(a["format"] == mask and close(a["increment"], step),
                "%s: %s format %s by %s, expected %s by %s" % (name, key, a["format"], a["increment"], mask, step))
    f.check(c["left"]["title"] == "Error [ \u00b5m ]" and c["bottom"]["title"] == "Distance [ mm ]" and
            c["depth"]["title"] == "Distance [ mm ]", "%s: axis titles" % name)
    drawn_at(f, sheet, origin, c, hl["points"], 0x0000FF, 0.8, "%s: the highlighted line" % name)


# ---- MPS --------------------------------------------------------------------------------------

def check_mps(f, c, sheet, origin):
    v = c["view"]
    f.check(c["drawn"], "mps: not drawn")
    f.check(v["view3D"] and not v["orthogonal"] and v["perspective"] > 0 and
            (v["rotation"], v["elevation"], v["zoom"]) == (300, 360, 70), "mps: view %s" % v)
    for key in ("left", "bottom", "depth"):
        f.check(c[key]["increment"] == 50, "mps: %s increment %s" % (key, c[key]["increment"]))
    names = ["MPSWPrzod1Series", "MPSWPrzod2Series", "MPSWTyl1Series", "MPSWTyl2Series", "BladMPSSeries"]
    colours = [0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x00FF00]
    series = c["mpsSeries"]
    f.check([s["name"] for s in series] == names, "mps: series %s" % [s["name"] for s in series])
    for s, col in zip(series, colours):
        f.check(s["color"] == col and s["penWidth"] == 2 and s["pointer"], "mps: %s set-up" % s["name"])
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
        fh.write(c["input"])
        path = fh.name
    try:
        factor, forward_only, axes = mps_oracle.read_input(path)
    finally:
        os.unlink(path)
    nominal, forward, shape = mps_oracle.nodes(axes, factor, 0)
    _, backward, _ = mps_oracle.nodes(axes, factor, 1)
    nx, ny, nz = shape

    def drawn(label, actual):
        i, j, k = (int(t) for t in label.split(","))
        p = (i * ny + j) * nz + k
        nom = nominal[p] / factor  # mm
        pos = nom + 0.5 * (actual[p] - nominal[p])  # half a mm per um
        return pos[0], pos[2], pos[1]  # chart X = x, Y = z, Z = y

    for s, actual in zip(series[:4], (forward, forward, backward, backward)):
        for x, y, z, label in s["points"]:
            ex, ey, ez = drawn(label, actual)
            f.check(abs(x - ex) < 1e-9 and abs(y - ey) < 1e-9 and abs(z - ez) < 1e-9,
                    "mps: %s point %s at (%s, %s, %s), expected (%s, %s, %s)" % (s["name"], label, x, y, z, ex, ey, ez))
    f.check(series[0]["points"][0][3] == "0,0,0" and series[0]["points"][-1][3] == "0,0,0",
            "mps: the near faces do not start and end at 0,0,0")
    far = "%d,%d,%d" % (nx - 1, ny - 1, nz - 1)
    f.check(series[1]["points"][0][3] == far and series[1]["points"][-1][3] == far,
            "mps: the far faces do not start and end at %s" % far)
    err = numpy.abs(mps_oracle.distances(nominal, nominal) - mps_oracle.distances(forward, backward))
    flat = int(numpy.argmax(err))
    p, q = divmod(flat, err.shape[1])
    ijk = ",".join(str(int(t)) for t in numpy.unravel_index(p, shape))
    lmn = ",".join(str(int(t)) for t in numpy.unravel_index(q, shape))
    worst = series[4]["points"]
    f.check([w[3] for w in worst] == [ijk, lmn],
            "mps: worst pair %s, oracle %s / %s" % ([w[3] for w in worst], ijk, lmn))
    f.check(abs(c["largestError"] - err.flat[flat]) < 1e-9,
            "mps: largest error %s, oracle %s" % (c["largestError"], err.flat[flat]))
    if len(worst) == 2:
        ex, ey, ez = drawn(worst[0][3], forward)
        f.check(abs(worst[0][0] - ex) < 1e-9 and abs(worst[0][1] - ey) < 1e-9 and abs(worst[0][2] - ez) < 1e-9,
                "mps: the worst pair's first node is not drawn at its forward position")
        ex, ey, ez = drawn(worst[1][3], backward)
        f.check(abs(worst[1][0] - ex) < 1e-9 and abs(worst[1][1] - ey) < 1e-9 and abs(worst[1][2] - ez) < 1e-9,
                "mps: the worst pair's second node is not drawn at its backward position")
    drawn_at(f, sheet, origin, c, worst, 0x00FF00, 1.0, "mps: the worst pair")
    drawn_at(f, sheet, origin, c, series[1]["points"] + series[3]["points"], 0xFF0000, 0.3, "mps: blue")
    drawn_at(f, sheet, origin, c, series[1]["points"] + series[3]["points"], 0x0000FF, 0.3, "mps: red")


# ---- circularity ------------------------------------------------------------------------------

def ideal(theta):
    return 15 * math.sin(theta) - 15 * math.cos(theta) - 15


def check_circularity(f, c, sheet, origin):
    q, eps, offset = c["q"], c["eps"], c["offset"]
    n = 4 * q + 1
    a, b = c["a"], c["b"]
    dist = [1.0] * n
    ret = [1.0] * n
    for i in range(a, b + 1):
        t = (i - a) * 2 * math.pi / (b - a)
        dist[i] = ideal(t) - eps * math.cos(2 * t)
        ret[i] = ideal(t) + eps * math.cos(2 * t) - offset
    dist[a - 1] = -30.0003
    dist[b - 1] = -30.0004
    # The scan for the 30 mm marks.
    A = B = 0
    i, j = round(0.9 * q), round(3.1 * q)
    k = 0
    while k < 0.2 * q:
        if 29.9995 <= abs(dist[i]) <= 30.0005:
            A = i
        if 29.9995 <= abs(dist[j]) <= 30.0005:
            B = j
        i += 1
        j -= 1
        k += 1
    A, B = A + 1, B + 1
    f.check((c["resultA"], c["resultB"]) == (A, B), "circularity: circle %s..%s, expected %s..%s"
            % (c["resultA"], c["resultB"], A, B))
    gap = sum(abs(d - r) for d, r in zip(dist, ret)) / n
    f.check(abs(c["meanGap"] - gap) < 1e-12, "circularity: mean gap %s, expected %s" % (c["meanGap"], gap))
    w = B - A
    for key in ("left", "right", "top", "bottom"):
        ax = c[key]
        f.check(not ax["automatic"] and (ax["minimum"], ax["maximum"]) == (0, 0.25), "circularity: %s axis" % key)
    colours = [0xFF0000, 0x0000FF, 0x00C000]
    x0, y0 = origin
    for s, col, kind in zip(c["polar"], colours, ("forward", "backward", "ideal")):
        f.check(s["points"] == w + 1, "circularity: %s has %d points, expected %d" % (kind, s["points"], w + 1))
        f.check(s["circled"] and s["angleIncrement"] == 10 and s["brushClear"] and not s["pointer"] and
                s["circleLabels"] and s["color"] == col, "circularity: %s set-up" % kind)
        drawn = 0
        for idx, angle, radius, sx, sy in s["sample"]:
            i = A + idx
            t = idx * 2 * math.pi / w
            if kind == "forward":
                r = 0.2 + ideal(t) - dist[i]
            elif kind == "backward":
                r = 0.2 + ideal(t) - ret[i] + gap
            else:
                r = 0.2
            f.check(abs(angle - idx * 360.0 / w) < 1e-9 and abs(radius - r) < 1e-12,
                    "circularity: %s point %d (%s, %s), expected (%s, %s)" % (kind, idx, angle, radius,
                                                                             idx * 360.0 / w, r))
            # The radial position on the 0..0.25 axes, angles counter-clockwise from the right.
            a_rad = math.radians(angle + s["rotation"])
            ex = s["centerX"] + r / 0.25 * s["radiusX"] * math.cos(a_rad)
            ey = s["centerY"] - r / 0.25 * s["radiusY"] * math.sin(a_rad)
            f.check(abs(sx - ex) <= 1 and abs(sy - ey) <= 1,
                    "circularity: %s point %d at (%s, %s), expected (%.1f, %.1f)" % (kind, idx, sx, sy, ex, ey))
            drawn += sheet.near(x0 + sx, y0 + sy, col)
        f.check(drawn >= 0.8 * len(s["sample"]), "circularity: %s drawn at %d of %d sampled points"
                % (kind, drawn, len(s["sample"])))


# ---- alignment --------------------------------------------------------------------------------

BLUE, RED, GREEN = 0xFF0000, 0x0000FF, 0x00C000


def check_alignment(f, c, sheet, origin):
    name = c["name"]
    inp = c["input"]
    if inp["scaleX"] != 0 and inp["scaleY"] != 0:
        bx, by = inp["averageX"] / inp["scaleX"], inp["averageY"] / inp["scaleY"]
        rx, ry = bx + inp["readingX"] / inp["scaleX"], by + inp["readingY"] / inp["scaleY"]
    else:
        bx = by = rx = ry = 0.0
    bottom, left = c["bottom"], c["left"]
    f.check((bottom["minimum"], bottom["maximum"], bottom["automatic"], bottom["title"]) == (-1000, 1000, False, "um"),
            "%s: bottom axis %s" % (name, bottom))
    xmin, xmax, ymin, ymax = bottom["minimum"], bottom["maximum"], left["minimum"], left["maximum"]
    spots = {s["name"]: s for s in c["spots"]}
    shapes = {s["name"]: s for s in c["shapes"]}
    arrows = {s["name"]: s for s in c["arrows"]}
    x0, y0 = origin
    for colour_name, (px, py), reach, colour in (
            ("Blue", (bx, by), 0.75, BLUE if inp["powerX"] > 10 else RED),
            ("Red", (rx, ry), 0.5, GREEN if inp["powerY"] > 10 else RED)):
        spot = spots["LinioweJustowanie%sPointSeries" % colour_name]
        f.check((spot["x"], spot["y"], spot["color"]) == (px, py, colour), "%s: %s spot %s" % (name, colour_name, spot))
        hline = shapes["LinioweJustowanieHorizontal%sLineChartShape" % colour_name]
        vline = shapes["LinioweJustowanieVertical%sLineChartShape" % colour_name]
        f.check((hline["style"], hline["x0"], hline["x1"], hline["y0"], hline["y1"], hline["penColor"]) ==
                ("chasHorizLine", xmin, xmax, py, py, colour), "%s: %s horizontal line %s" % (name, colour_name, hline))
        f.check((vline["style"], vline["x0"], vline["x1"], vline["y0"], vline["y1"], vline["penColor"]) ==
                ("chasVertLine", px, px, ymin, ymax, colour), "%s: %s vertical line %s" % (name, colour_name, vline))
        arrow = arrows["LinioweJustowanie%sArrowSeries" % colour_name]
        outside = px < xmin or px > xmax or py < ymin or py > ymax
        f.check(arrow["active"] == outside, "%s: %s arrow shown %s" % (name, colour_name, arrow["active"]))
        f.check(6 <= arrow["width"] <= 10 and 6 <= arrow["height"] <= 20 and arrow["penWidth"] in (2, 3) and
                arrow["color"] == colour,
                "%s: %s arrow %s" % (name, colour_name, arrow))
        if outside:
            if abs(px / (xmax - xmin)) > abs(py / (ymax - ymin)):
                tx = reach * (xmax if px >= xmin else xmin)
                ty = tx * py / px
            else:
                ty = reach * (ymax if py >= ymin else ymin)
                tx = ty * px / py
            f.check((arrow["x0"], arrow["y0"]) == (0, 0) and close(arrow["x1"], tx) and close(arrow["y1"], ty),
                    "%s: %s arrow to (%s, %s), expected (%s, %s)"
                    % (name, colour_name, arrow["x1"], arrow["y1"], tx, ty))
            # Its tip is drawn.
            tip = (round(axis_pixel(bottom, tx, False)), round(axis_pixel(left, ty, True)))
            f.check(sheet.near(x0 + tip[0], y0 + tip[1], colour, 3), "%s: %s arrow tip not drawn" % (name, colour_name))
        else:
            sx, sy = round(axis_pixel(bottom, px, False)), round(axis_pixel(left, py, True))
            f.check(sheet.near(x0 + sx, y0 + sy, colour, 1), "%s: %s spot not drawn" % (name, colour_name))
        # A guide line inside the chart is drawn over the whole plot; one outside is not drawn.
        if xmin < px < xmax:
            col = round(axis_pixel(bottom, px, False))
            ys = range(left["pixelStart"] + 5, left["pixelEnd"] - 5, 7)
            hits = sum(sheet.near(x0 + col, y0 + y, colour, 1) for y in ys)
            f.check(hits == len(ys), "%s: %s vertical line drawn at %d of %d rows" % (name, colour_name, hits, len(ys)))
        if ymin < py < ymax:
            row = round(axis_pixel(left, py, True))
            xs = range(bottom["pixelStart"] + 5, bottom["pixelEnd"] - 5, 7)
            hits = sum(sheet.near(x0 + x, y0 + row, colour, 1) for x in xs)
            f.check(hits == len(xs),
                    "%s: %s horizontal line drawn at %d of %d columns" % (name, colour_name, hits, len(xs)))


# ---- gallery ----------------------------------------------------------------------------------

POINT_SUBTYPES = ["Normal", "Colors", "Marks", "Hollow", "No Border", "Gradient"]
POINTER_STYLES = ["Point 2D", "Triangle", "Star", "Circle", "Down Tri.", "Cross", "Diamond", "Hexagon"]
POLAR_SUBTYPES = ["Normal", "No Point", "No Line", "Filled", "Labels", "No Border", "No Circle"]
SUBTYPES = {
    "Line": ["Normal", "Stairs", "Points", "Height", "Hollow", "Colors", "Marks", "No Border", "Outline"],
    "Area": ["Normal", "Stairs", "Marks", "Colors", "Hollow", "No Lines", "Stack", "Stack 100%", "Points",
             "Gradient"],
    "Point": POINT_SUBTYPES + POINTER_STYLES,
    "Arrow": POINT_SUBTYPES,
    "Fast Line": ["Normal", "Marks", "Dotted", "Stairs"],
    "Shape": ["Normal", "Rectangle", "Vert.Line", "Horiz.Line", "Ellipse", "Down Tri.", "Line", "Diamond", "Cube",
              "Cross", "Diag.Cross", "Star", "Pyramid", "Inv. Pyramid", "Hollow"],
    "Pie": ["Normal", "Patterns", "Exploded", "Shadow", "Marks", "Semi Pie", "No Border", "Dark Border"],
    "Point 3D": ["Normal", "No Point", "Lines", "No Line", "Colors", "Marks", "Hollow", "No Border"] + POINTER_STYLES,
    "Polar": POLAR_SUBTYPES,
    "Radar": POLAR_SUBTYPES,
    "Polar Bar": POLAR_SUBTYPES,
}


def check_gallery(f, demo, sheet):
    cells = demo["gallery"]
    tw, th, cols = demo["thumbWidth"], demo["thumbHeight"], demo["thumbColumns"]
    rows = max(1, (len(cells) + cols - 1) // cols)
    f.check((sheet.width, sheet.height) == (tw * cols, th * rows), "gallery: sheet %dx%d" % (sheet.width, sheet.height))
    by_type = {}
    for k, c in enumerate(cells):
        by_type.setdefault(c["type"], []).append(c["subType"])
        x0, y0 = (k % cols) * tw, (k // cols) * th
        f.check(len(sheet.colours(x0, y0, tw, th)) >= 4, "gallery: %s %s looks blank" % (c["type"], c["subType"]))
        f.check(c["series"] >= 1 and c["points"] > 0, "gallery: %s %s has %d series with %d points"
                % (c["type"], c["subType"], c["series"], c["points"]))
    for t, subs in by_type.items():
        f.check(subs[0] == "Normal" and len(set(subs)) == len(subs), "gallery: %s sub-types %s" % (t, subs))
    # The standard types first, in their order (the two bar types, a later
    # library's, go after the line).
    order = list(by_type)
    standard = ["Line", "Bar", "Horizontal\rBar", "Area", "Point", "Pie", "Fast Line", "Horizontal\rLine",
                "Horizontal\rArea"]
    f.check(order[:len(standard)] == standard, "gallery: the types begin %s" % order[:len(standard)])
    for t, want in SUBTYPES.items():
        if t in by_type:
            f.check(by_type[t] == want, "gallery: %s sub-types %s, expected %s" % (t, by_type[t], want))
    return sorted(by_type)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "pages.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([sys.argv[1], png], check=True, env=env, timeout=600)
        pages = Sheet(png)
        gallery = Sheet(os.path.join(tmp, "pages_gallery.png"))
        with open(os.path.join(tmp, "pages.json")) as fh:
            demo = json.load(fh)
    f = Failures()
    cw, ch, cols = demo["cellWidth"], demo["cellHeight"], demo["columns"]
    charts = demo["charts"]
    rows = (len(charts) + cols - 1) // cols
    f.check((pages.width, pages.height) == (cw * cols, ch * rows), "sheet size %dx%d" % (pages.width, pages.height))
    checks = {"flatness": check_flatness, "flatnessGrid": check_flatness, "mps": check_mps,
              "circularity": check_circularity, "alignmentInside": check_alignment,
              "alignmentOutside": check_alignment}
    for k, c in enumerate(charts):
        origin = ((k % cols) * cw, (k // cols) * ch)
        f.check(len(pages.colours(origin[0], origin[1], cw, ch)) >= 6, "%s: the cell looks blank" % c["name"])
        checks[c["name"]](f, c, pages, origin)
    check_gallery(f, demo, gallery)
    for line in f:
        print(line)
    return 1 if f else 0


if __name__ == "__main__":
    sys.exit(main())
