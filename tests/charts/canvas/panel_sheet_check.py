"""Runs the panel sheet program into a temporary PNG and checks the file on
its own (signature, chunk CRCs, zlib data, filters, size) and that it holds
a drawing: many colours, much of the area inked, and the sheet's white
showing in the corner a rounded panel leaves out.

usage: panel_sheet_check.py <sheet program>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sampler_check import render_and_check  # noqa: E402

WIDTH, HEIGHT = 1180, 1082
CELL_W, CELL_H, GAP, CAPTION = 280, 180, 12, 22


def main():
    checked = render_and_check(sys.argv[1], (WIDTH, HEIGHT), "sheet", 100, 0.4)
    if checked is None:
        return 1
    bpp, rows = checked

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
