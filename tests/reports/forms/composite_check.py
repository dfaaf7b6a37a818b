#!/usr/bin/python3
"""Checks a printed three-axis measurement report page by page.

    composite_check.py DATA.json REPORT.pdf

The page order is worked out here from the rules of the composite report:
the title page (1, no label), the protocol of axis 1 (2), its chart (3),
the protocol of axis 2 (4), its chart (5), the protocol of axis 3 (6), its
chart (7), then the point tables; every page but the title is labelled
"k / N" with N the number of pages. DATA.json: the header (machine, serial,
axis, firm), the results lines and standard of each axis, the condition
captions, the firm and operator captions, and the first words of a table
page. Every page must be A4 portrait; the title shows the machine, serial
number and axis; each protocol the names and values its axis' results lines
make (protocol_check.py's rules), the standard, the firm after its caption
and its label; a chart page no text, and rastered at 794 x 1123 a frame line
of the landscape page runs down its left part (the title band along the
left edge), the turned label "k / N" being a picture; a table page its
label, the first table also the words given.
Prints OK or what is wrong.
"""
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from protocol_check import columns, squeeze  # noqa: E402


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, check=True).stdout


def page_lines(pdf, k):
    text = run("pdftotext", "-layout", "-f", str(k), "-l", str(k), pdf, "-")
    return [squeeze(l) for l in text.splitlines() if l.strip()]


def has_label(lines, label):
    return any(l.replace(" ", "") == label.replace(" ", "") for l in lines)


def contains_in_order(lines, parts):
    """A line holding the parts in this order."""
    want = [squeeze(p) for p in parts if squeeze(p)]
    for line in lines:
        pos = 0
        for p in want:
            pos = line.find(p, pos)
            if pos < 0:
                break
            pos += len(p)
        else:
            return True
    return False


def grey_page(pdf, k, stem):
    run("pdftoppm", "-gray", "-scale-to-x", "794", "-scale-to-y", "1123", "-f", str(k), "-l", str(k),
        "-singlefile", pdf, stem)
    data = open(stem + ".pgm", "rb").read()
    m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, data[m.end():]


def main():
    data = json.load(open(sys.argv[1], encoding="utf-8"))
    pdf = sys.argv[2]
    info = run("pdfinfo", "-f", "1", "-l", "1000", pdf)
    n = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    sizes = re.findall(r"Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts", info)
    errors = []
    if n < 8:
        errors.append(f"{n} pages: title, three protocols, three charts and a table make at least 8")
    for i, (w, h) in enumerate(sizes, 1):
        if (round(float(w)), round(float(h))) != (595, 842):
            errors.append(f"page {i}: {w} x {h} pt, not A4 portrait")
    head = data["header"]
    for k in range(1, n + 1):
        lines = page_lines(pdf, k)
        label = f"{k} / {n}"
        where = f"page {k}"
        if k == 1:
            for value in (head["machine"], head["serial"], head["axis"]):
                if not any(value in l for l in lines):
                    errors.append(f"{where} (title): no {value!r}")
            if any(re.search(r"\d+ / \d+|\d+/\d+$", l) for l in lines):
                errors.append(f"{where} (title): a page label")
        elif k in (2, 4, 6):
            axis = k // 2
            axis_data = data["axes"][axis - 1]
            if not contains_in_order(lines, [data["standard_caption"], axis_data["standard"]]):
                errors.append(f"{where} (protocol {axis}): no standard {axis_data['standard']!r}")
            names, values = columns(axis_data["results"])
            for name, value in zip(names, values):
                if (squeeze(name) or squeeze(value)) and not contains_in_order(lines, [name, value]):
                    errors.append(f"{where} (protocol {axis}): no {name!r} with {value!r}")
            if not contains_in_order(lines, [data["firm_caption"], head["firm"]]):
                errors.append(f"{where} (protocol {axis}): no firm")
            if not has_label(lines, label):
                errors.append(f"{where} (protocol {axis}): no label {label!r}")
        elif k in (3, 5, 7):
            if lines:
                errors.append(f"{where} (chart): text {lines[:3]!r}")
            w, h, px = grey_page(pdf, k, os.path.join(os.path.dirname(os.path.abspath(pdf)), f"chart{k}"))
            if (w, h) != (794, 1123):
                errors.append(f"{where} (chart): rastered {w} x {h}")
                continue
            # A column in the left eighth dark over most of the page's height.
            best = max(sum(px[y * w + x] < 128 for y in range(h)) for x in range(0, w // 8))
            if best < 0.8 * h:
                errors.append(f"{where} (chart): no frame line down the left part ({best} of {h} rows)")
        else:
            if not has_label(lines, label):
                errors.append(f"{where} (table): no label {label!r}")
            if k == 8 and not contains_in_order(lines, data["table_words"]):
                errors.append(f"{where} (table): no {data['table_words']!r}")
    if errors:
        print("\n".join(errors))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
