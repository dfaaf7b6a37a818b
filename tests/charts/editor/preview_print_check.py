"""Checks a chart printed through the print preview dialog into a PDF.

Usage: preview_print_check.py <pdf> <orientation> <L,T,R,B> <colour RRGGBB> <word>...

- pdfinfo: one page, in the orientation given ("portrait" or "landscape");
- pdftoppm renders the page and numpy finds the box of the chart's fill
  colour; it must lie at the margins (percent of the page's width and
  height) within 2 pixels;
- pdftotext: every word given (the axis labels) is on the page.
Exit code 0 when all hold; the reasons are printed otherwise.
"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

RENDER_DPI = 100


def info(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", out)
    pages = re.search(r"Pages:\s+(\d+)", out)
    return float(size.group(1)), float(size.group(2)), int(pages.group(1))


def render(pdf):
    with tempfile.TemporaryDirectory() as d:
        base = os.path.join(d, "page")
        subprocess.run(["pdftoppm", "-r", str(RENDER_DPI), "-singlefile", pdf, base], check=True)
        data = open(base + ".ppm", "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data[pos:pos + w * h * 3], dtype=np.uint8).reshape(h, w, 3)


def main():
    pdf, orientation = sys.argv[1], sys.argv[2]
    margins = [int(v) for v in sys.argv[3].split(",")]
    colour = np.array([int(sys.argv[4][i:i + 2], 16) for i in (0, 2, 4)], dtype=np.int32)
    words = sys.argv[5:]
    failures = []

    wpt, hpt, pages = info(pdf)
    if pages != 1:
        failures.append("%d pages, expected 1" % pages)
    got_orientation = "landscape" if wpt > hpt else "portrait"
    if got_orientation != orientation:
        failures.append("page %.1f x %.1f pt is %s" % (wpt, hpt, got_orientation))

    img = render(pdf).astype(np.int32)
    h, w = img.shape[:2]
    mask = np.all(np.abs(img - colour) <= 40, axis=2)
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        failures.append("no box of the chart's colour on the page")
    else:
        got = (xs.min(), ys.min(), xs.max() + 1, ys.max() + 1)
        want = (w * margins[0] / 100, h * margins[1] / 100, w - w * margins[2] / 100, h - h * margins[3] / 100)
        print("page %d x %d px, box %s, margins put it at %s" % (w, h, got, tuple(round(v, 1) for v in want)))
        if any(abs(g - e) > 2 for g, e in zip(got, want)):
            failures.append("the chart's box is more than 2 pixels off the margins")

    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found = set(text.split())
    for word in words:
        if word not in found:
            failures.append("'%s' is not on the page" % word)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
