#!/usr/bin/python3
"""Draws the chart editor's pictures into data/ChartPictures/ as 16 x 16
24-bit BMP files: one per series class the gallery offers (named after the
class, e.g. TLineSeries.bmp) and the move buttons' arrows (PlotArrowUp.bmp,
PlotArrowDown.bmp). The editor finds them by name; a class without its own
picture shows its parent class's.

Standard library only (struct). Run from the source folder."""
import math
import os
import struct

N = 16
WHITE = (255, 255, 255)
INK = (0, 0, 0)
GREY = (128, 128, 128)
RED = (220, 32, 32)
GREEN = (32, 160, 32)
BLUE = (32, 64, 220)
YELLOW = (240, 200, 0)
TEAL = (0, 150, 150)


class Picture:
    def __init__(self):
        self.px = [[WHITE] * N for _ in range(N)]

    def put(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def polyline(self, pts, c):
        for a, b in zip(pts, pts[1:]):
            self.line(*a, *b, c)

    def axes(self):
        self.line(1, 1, 1, 14, GREY)
        self.line(1, 14, 14, 14, GREY)

    def bmp(self):
        rows = b"".join(bytes(v for p in row for v in (p[2], p[1], p[0])) for row in reversed(self.px))
        header = struct.pack("<IiiHHIIiiII", 40, N, N, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        return b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 14 + 40) + header + rows


def series_line(p, pts=((2, 11), (5, 6), (8, 9), (11, 3), (14, 5))):
    p.axes()
    p.polyline(pts, RED)


def fast_line(p):
    p.axes()
    p.polyline([(2, 12), (4, 8), (6, 10), (8, 5), (10, 7), (12, 3), (14, 4)], BLUE)


def horiz_line(p):
    p.axes()
    p.polyline([(4, 2), (9, 5), (6, 8), (12, 11), (10, 13)], RED)


def area(p):
    p.axes()
    top = [11, 10, 8, 6, 7, 8, 6, 4, 3, 4, 5, 4, 3]
    for i, t in enumerate(top):
        p.line(2 + i, t, 2 + i, 13, GREEN)
        p.put(2 + i, t, INK)


def horiz_area(p):
    p.axes()
    right = [6, 8, 10, 11, 9, 8, 10, 12, 13, 11, 9, 8, 7]
    for i, r in enumerate(right):
        p.line(2, 1 + i, r, 1 + i, GREEN)
        p.put(r, 1 + i, INK)


def points(p):
    p.axes()
    for x, y in [(3, 10), (6, 5), (9, 9), (12, 3), (12, 11)]:
        p.fill(x - 1, y - 1, x + 1, y + 1, BLUE)


def bars(p):
    p.axes()
    for x, h, c in [(3, 6, RED), (7, 10, BLUE), (11, 4, GREEN)]:
        p.fill(x, 14 - h, x + 2, 13, c)
        p.frame(x, 14 - h, x + 2, 13, INK)


def horiz_bars(p):
    p.axes()
    for y, w, c in [(2, 7, RED), (6, 11, BLUE), (10, 5, GREEN)]:
        p.fill(2, y, 1 + w, y + 2, c)
        p.frame(2, y, 1 + w, y + 2, INK)


def pie(p):
    cx, cy, r = 7.5, 7.5, 6.5
    for y in range(N):
        for x in range(N):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy <= r * r:
                a = math.degrees(math.atan2(-dy, dx)) % 360
                p.put(x, y, RED if a < 120 else BLUE if a < 250 else YELLOW)


def shape(p):
    p.fill(3, 4, 12, 11, YELLOW)
    p.frame(3, 4, 12, 11, INK)


def arrows(p):
    p.axes()
    p.line(3, 12, 12, 3, RED)
    p.line(12, 3, 9, 3, RED)
    p.line(12, 3, 12, 6, RED)


def bubbles(p):
    p.axes()
    for cx, cy, r, c in [(5, 9, 3, BLUE), (11, 5, 2, RED), (11, 11, 1, GREEN)]:
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1:
                    p.put(x, y, c)


def gantt(p):
    p.axes()
    for x0, x1, y, c in [(2, 7, 3, RED), (5, 11, 7, BLUE), (9, 14, 11, GREEN)]:
        p.fill(x0, y, x1, y + 1, c)


def circle(p, c, r=6):
    for k in range(64):
        a = 2 * math.pi * k / 64
        p.put(round(7.5 + r * math.cos(a)), round(7.5 + r * math.sin(a)), c)


def polar(p):
    circle(p, GREY)
    p.polyline([(8, 3), (12, 8), (8, 12), (4, 9), (8, 3)], RED)


def polar_bars(p):
    circle(p, GREY)
    for x1, y1 in [(8, 2), (13, 8), (4, 11)]:
        p.line(8, 8, x1, y1, BLUE)
        p.line(7, 8, x1 - 1, y1, BLUE)


def radar(p):
    pts = [(8, 1), (14, 6), (12, 14), (3, 14), (1, 6), (8, 1)]
    p.polyline(pts, GREY)
    p.polyline([(8, 4), (12, 7), (10, 12), (5, 11), (4, 7), (8, 4)], RED)


def surface(p):
    for i in range(5):
        p.line(1 + 2 * i, 10 - i, 7 + 2 * i, 14 - i, BLUE)
        p.line(1 + 2 * i, 10 - i, 1 + 2 * i + 6, 10 - i - 4, GREEN)
    p.line(1, 10, 9, 6, INK)


def contour(p):
    for r, c in [(6, BLUE), (4, GREEN), (2, RED)]:
        circle(p, c, r)


def color_grid(p):
    colours = [BLUE, TEAL, GREEN, YELLOW, RED]
    for j in range(4):
        for i in range(4):
            p.fill(1 + 3 * i, 1 + 3 * j, 3 + 3 * i, 3 + 3 * j, colours[(i + j) % 5])


def water_fall(p):
    for k, c in enumerate([BLUE, GREEN, RED]):
        p.polyline([(1 + 2 * k, 13 - 3 * k), (4 + 2 * k, 8 - 3 * k), (7 + 2 * k, 11 - 3 * k), (10 + 2 * k, 6 - 3 * k)], c)


def tower(p):
    for x, h, c in [(2, 5, BLUE), (6, 9, GREEN), (10, 12, RED)]:
        p.fill(x, 14 - h, x + 2, 13, c)
        p.line(x + 3, 13 - h, x + 3, 12, INK)
        p.line(x + 1, 13 - h, x + 3, 13 - h, INK)


def iso_surface(p):
    for y in range(3, 14, 3):
        p.line(1, y, 14, y - 2, TEAL)
    for x in range(1, 15, 4):
        p.line(x, 3, x, 13, TEAL)


def vector3d(p):
    p.axes()
    for x, y in [(3, 11), (7, 9), (11, 11)]:
        p.line(x, y, x + 2, y - 6, RED)
        p.put(x + 2, y - 7, INK)


def point3d(p):
    p.line(1, 14, 6, 9, GREY)
    p.line(6, 9, 6, 1, GREY)
    p.line(6, 9, 14, 9, GREY)
    for x, y in [(4, 11), (9, 5), (12, 12)]:
        p.fill(x - 1, y - 1, x + 1, y + 1, BLUE)


def bubble3d(p):
    p.line(1, 14, 6, 9, GREY)
    p.line(6, 9, 6, 1, GREY)
    p.line(6, 9, 14, 9, GREY)
    for cx, cy, r, c in [(10, 5, 3, RED), (5, 12, 2, BLUE)]:
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1:
                    p.put(x, y, c)


def arrow_up(p):
    for i in range(6):
        p.line(7 - i, 2 + i, 8 + i, 2 + i, INK)
    p.fill(6, 8, 9, 13, INK)


def arrow_down(p):
    for i in range(6):
        p.line(7 - i, 13 - i, 8 + i, 13 - i, INK)
    p.fill(6, 2, 9, 7, INK)


PICTURES = {
    "TLineSeries": series_line,
    "TFastLineSeries": fast_line,
    "THorizLineSeries": horiz_line,
    "TAreaSeries": area,
    "THorizAreaSeries": horiz_area,
    "TPointSeries": points,
    "TBarSeries": bars,
    "THorizBarSeries": horiz_bars,
    "TPieSeries": pie,
    "TChartShape": shape,
    "TArrowSeries": arrows,
    "TBubbleSeries": bubbles,
    "TGanttSeries": gantt,
    "TPolarSeries": polar,
    "TPolarBarSeries": polar_bars,
    "TRadarSeries": radar,
    "TSurfaceSeries": surface,
    "TContourSeries": contour,
    "TColorGridSeries": color_grid,
    "TWaterFallSeries": water_fall,
    "TTowerSeries": tower,
    "TIsoSurfaceSeries": iso_surface,
    "TVector3DSeries": vector3d,
    "TPoint3DSeries": point3d,
    "TBubble3DSeries": bubble3d,
    # Any other series: its class falls back to its parent's picture.
    "TChartSeries": series_line,
    "PlotArrowUp": arrow_up,
    "PlotArrowDown": arrow_down,
}


def main():
    folder = os.path.join("data", "ChartPictures")
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        p = Picture()
        draw(p)
        with open(os.path.join(folder, name + ".bmp"), "wb") as f:
            f.write(p.bmp())


if __name__ == "__main__":
    main()
