"""Runs the panel sheet program into a temporary PNG and checks the file on
its own (signature, chunk CRCs, zlib data, filters, size) and that it holds
a drawing: many colours, much of the area inked, and the sheet's white
showing in the corner a rounded panel leaves out.

usage: panel_sheet_check.py <sheet program>
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sampler_check import decode_png  # noqa: E402

WIDTH, HEIGHT = 1180, 1082
CELL_W, CELL_H, GAP, CAPTION = 280, 180, 12, 22


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "sheet.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, out], check=True, env=env, timeout=120)
        with open(out, "rb") as f:
            width, height, bpp, rows = decode_png(f.read())
    if (width, height) != (WIDTH, HEIGHT):
        print("unexpected size", width, height)
        return 1
    colours, ink = set(), 0
    for row in rows[::2]:
        for x in range(0, width * bpp, bpp * 2):
            px = row[x:x + 3]
            colours.add(px)
            if px != b"\xff\xff\xff":
                ink += 1
    samples = (height // 2) * (width // 2)
    print("colours:", len(colours), "ink fraction: %.3f" % (ink / samples))
    if len(colours) < 100 or ink < samples * 0.4:
        print("the sheet looks blank")
        return 1

    def pixel(x, y):
        return rows[y][x * bpp:x * bpp + 3]

    # Third cell: the rounded panel; its top-left corner pixel stays white,
    # its middle is the panel colour.
    x0, y0 = GAP + 2 * (CELL_W + GAP), GAP + CAPTION
    if pixel(x0 + 1, y0 + 1) != b"\xff\xff\xff":
        print("the rounded panel's corner is not left out:", pixel(x0 + 1, y0 + 1))
        return 1
    if pixel(x0 + CELL_W // 2, y0 + CELL_H // 2) == b"\xff\xff\xff":
        print("the rounded panel is not filled")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
