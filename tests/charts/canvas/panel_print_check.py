"""Checks a chart panel printed with proportional margins into a PDF.

Usage: panel_print_check.py <pdf> <panel width> <panel height> <plot l,t,r,b> <printer dpi>

The page size comes from pdfinfo; the margins are worked out here from the
rule for proportional print margins (the long side of the panel takes 70 %
of the page, 15 % margins on its two sides, the rest of the other side split
evenly); pdftoppm renders the page and the red box the panel drew over its
plot rectangle must lie where the margins put it, within 2 pixels.
Exit code 0 when it does; the reason is printed otherwise.
"""
import re
import subprocess
import sys
import tempfile
import os

RENDER_DPI = 150


def page_size_points(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", out)
    return float(m.group(1)), float(m.group(2))


def render(pdf):
    with tempfile.TemporaryDirectory() as d:
        base = os.path.join(d, "page")
        subprocess.run(["pdftoppm", "-r", str(RENDER_DPI), "-singlefile", pdf, base], check=True)
        data = open(base + ".ppm", "rb").read()
    # P6 header: magic, width, height, maxval, one whitespace byte.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    assert fields[0] == b"P6"
    return int(fields[1]), int(fields[2]), data[pos:]


def red_box(w, h, pixels):
    left, top, right, bottom = w, h, -1, -1
    for y in range(h):
        row = pixels[y * w * 3:(y + 1) * w * 3]
        for x in range(w):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if r > 200 and g < 80 and b < 80:
                left, top = min(left, x), min(top, y)
                right, bottom = max(right, x), max(bottom, y)
    return left, top, right, bottom


def main():
    pdf = sys.argv[1]
    pw_panel, ph_panel = int(sys.argv[2]), int(sys.argv[3])
    plot = [int(v) for v in sys.argv[4].split(",")]
    dpi = int(sys.argv[5])
    wpt, hpt = page_size_points(pdf)
    page_w, page_h = round(wpt / 72 * dpi), round(hpt / 72 * dpi)
    # Proportional margins in percent of the page.
    if ph_panel < pw_panel:
        side = 15
        m = round((page_h - (page_w - page_w * 0.30) * ph_panel / pw_panel) * 100 / page_h)
        margins = (side, int(m / 2), side, int(m / 2))
    else:
        m = round((page_w - (page_h - page_h * 0.30) * pw_panel / ph_panel) * 100 / page_w)
        margins = (int(m / 2), 15, int(m / 2), 15)
    left = round(page_w * margins[0] / 100)
    right = page_w - round(page_w * margins[2] / 100)
    top = round(page_h * margins[1] / 100)
    bottom = page_h - round(page_h * margins[3] / 100)
    sx = (right - left) / pw_panel
    sy = (bottom - top) / ph_panel
    scale = RENDER_DPI / dpi
    want = (
        (left + plot[0] * sx) * scale,
        (top + plot[1] * sy) * scale,
        (left + plot[2] * sx) * scale - 1,
        (top + plot[3] * sy) * scale - 1,
    )
    w, h, pixels = render(pdf)
    got = red_box(w, h, pixels)
    print("page %.1f x %.1f pt, margins %s, box expected %s, found %s" %
          (wpt, hpt, margins, tuple(round(v, 1) for v in want), got))
    if got[2] < 0:
        print("no red box on the page")
        return 1
    if any(abs(g - e) > 2 for g, e in zip(got, want)):
        print("the box is more than 2 pixels off")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
