#!/usr/bin/python3
"""Checks a printed point or straightness table against its data.

    table_rows_check.py DATA.json PRINTED.pdf

DATA.json holds what the table was printed from: the unit settings, the
decimal separator, the cycles with their point lists (raw values in the base
units: mm, arc seconds for angles, 1e12 = not measured), the report cycles of
a three-axis run, the cycle caption and whether the pages carry "k / N"
labels. The expected rows are formatted here, from the rules of the display
units and of the tables, and compared with the rows pdftotext -layout finds in
the PDF: the same rows in the same order, nothing more, nothing less.

Prints "OK: <rows> rows, <pages> pages" and exits 0, or says what differs and
exits 1.
"""
import json
import re
import subprocess
import sys
from decimal import ROUND_HALF_UP, Decimal

NO_VALUE = 1e12

# Unit index: suffix, conversion from the base unit (mm, arc seconds).
UNITS = [
    ("mm", lambda x: x),
    ("\u00b5m", lambda x: x * 1000),
    ("inch", lambda x: x / 25.4),
    ("mils", lambda x: x * 1000 / 25.4),
    ("asec", lambda x: x),
    ("\u03bcrad", lambda x: x * 4.848136811),
    ("deg", lambda x: x / 3600),
    ("mdeg", lambda x: x / 3600 * 1000),
]
DECIMALS = [4, 1, 6, 2, 0, 0, 3, 2]
DECIMALS_EXTENDED = [6, 3, 6, 2, 1, 1, 5, 4]


def is_angle(u):
    if u["RotaryMode"]:
        return True
    if u["ProgramMode"] == 15 and u["DynamicQuantity"] == 3:
        return True
    return u["ProgramMode"] in (7, 9) and u["StraightnessMethod"] == 3


def unit_index(u, deviation):
    if is_angle(u):
        return [4, 5, 6 if not deviation else 7][min(u["AngleUnit"], 2)]
    if u["DistanceUnit"] < 2:
        return 1 if deviation else 0
    return 3 if deviation else 2


def position_unit(u):
    # A straightness line's positions are lengths along the line, also when
    # pitch and yaw make its deviations angles.
    if not u["RotaryMode"] and u["ProgramMode"] in (7, 9) and u["StraightnessMethod"] == 3:
        return 0 if u["DistanceUnit"] < 2 else 2
    return unit_index(u, False)


def decimals(u, index):
    if not u["ExtendedPrecision"]:
        return DECIMALS[index]
    if index == 1 and u["StraightnessMethod"] == 2:
        return 1
    return DECIMALS_EXTENDED[index]


def fixed(x, places, sep):
    # Fifteen significant digits, then the places, halves away from zero;
    # a value that rounds to zero carries no sign.
    d = Decimal(f"{x:.14e}").quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    if d == 0:
        d = abs(d)
    return f"{d:f}".replace(".", sep)


def text(u, index, x, sep):
    if abs(x) >= NO_VALUE:
        return "--"
    return fixed(UNITS[index][1](x), decimals(u, index), sep)


def expected_rows(data):
    """The table's lines: ("H", number) for a cycle header, ("R", cells) for a row."""
    u = data["units"]
    sep = data["decimal"]
    straightness = data["kind"] == "straightness"
    flatness_family = data.get("flatness_page_mode", 3) != 3
    lines = []
    tables = data["tables"]
    for axis in range(1, len(tables) + 1) if not straightness else [1]:
        key = ["Punkt", "Punkt_X", "Punkt_Y"][axis - 1]
        # The main axis from the cycles, the side axes from the report cycles.
        cycles = data["cycles"] if axis == 1 else data.get("report_cycles") or []
        first = data.get("selected_cycle", 0) if (u["ProgramMode"] == 7 and flatness_family) else 0
        for c in range(first, len(data["cycles"])):
            points = cycles[c][key] if c < len(cycles) else []
            if not points:
                continue
            if not straightness:
                lines.append(("H", c + 1 if flatness_family else c))
            for j, (dystans, xa, xr) in enumerate(points):
                # Only the 3D optics measure a horizontal deviation; the
                # screen table shows "--" for the other methods.
                horizontal = text(u, unit_index(u, True), xr, sep)
                if straightness and u["StraightnessMethod"] != 2:
                    horizontal = "--"
                lines.append(("R", (str(j), text(u, position_unit(u), dystans, sep),
                                    text(u, unit_index(u, True), xa, sep), horizontal)))
    return lines


NUMBER = r"(?:-?\d+(?:[.,]\d+)?|--)"
ROW = re.compile(rf"^\s*(\d+)\s+({NUMBER})\s+({NUMBER})\s+({NUMBER})\s*$")


def printed_rows(pdf, pages, caption):
    header = re.compile(r"^\s*" + re.escape(caption) + r"\s*(\d+)\s*$")
    label = re.compile(r"^\s*(\d+)\s*/\s*(\d+)\s*$")
    lines, labels, unit_rows = [], [], []
    for p in range(1, pages + 1):
        out = subprocess.run(["pdftotext", "-layout", "-f", str(p), "-l", str(p), pdf, "-"],
                             capture_output=True, text=True, check=True).stdout
        page_labels = []
        for line in out.splitlines():
            m = header.match(line)
            if m:
                lines.append(("H", int(m.group(1))))
                continue
            m = ROW.match(line)
            if m:
                lines.append(("R", m.groups()))
                continue
            m = label.match(line)
            if m:
                page_labels.append((int(m.group(1)), int(m.group(2))))
                continue
            unit_rows.append(line.split())
        labels.append(page_labels)
    return lines, labels, unit_rows


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    pdf = sys.argv[2]
    pages = page_count(pdf)
    want = expected_rows(data)
    got, labels, others = printed_rows(pdf, pages, data["cycle_caption"])
    errors = []
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else None
        g = got[i] if i < len(got) else None
        if w != g:
            errors.append(f"line {i}: expected {w}, printed {g}")
            break
    if len(want) != len(got):
        errors.append(f"{len(want)} lines expected, {len(got)} printed")
    # The unit row under the column titles on every page.
    u = data["units"]
    suffixes = [UNITS[position_unit(u)][0], UNITS[unit_index(u, True)][0], UNITS[unit_index(u, True)][0]]
    unit_pages = sum(1 for words in others if words == suffixes)
    if unit_pages != pages:
        errors.append(f"unit row {suffixes} on {unit_pages} of {pages} pages")
    if data.get("labels"):
        for p, page_labels in enumerate(labels, 1):
            if page_labels != [(p, pages)]:
                errors.append(f"page {p}: labels {page_labels}, expected [{p} / {pages}]")
    if errors:
        print("\n".join(errors))
        return 1
    print(f"OK: {sum(1 for k, _ in want if k == 'R')} rows, "
          f"{sum(1 for k, _ in want if k == 'H')} cycle headers, {pages} pages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
