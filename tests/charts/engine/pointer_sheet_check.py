"""Runs the pointer sheet into a temporary PNG, decodes it on its own and
checks that it holds the drawing: many colours, a fair part of the area
inked, the flat rectangle filled at its centre and the "Nothing" style's cell
left blank.

usage: pointer_sheet_check.py <sheet program>
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "canvas"))
from sampler_check import render_and_check  # noqa: E402


def main():
    checked = render_and_check(sys.argv[1], (880, 280), "pointer sheet", 50, 0.2)
    if checked is None:
        return 1
    bpp, rows = checked

    def pixel(x, y):
        return rows[y][x * bpp:x * bpp + 3]

    if pixel(50, 60) == b"\xff\xff\xff":
        print("the flat rectangle is not filled")
        return 1
    blank = all(pixel(x, y) == b"\xff\xff\xff" for x in range(570, 600) for y in range(45, 75))
    if not blank:
        print("the Nothing style drew something")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
