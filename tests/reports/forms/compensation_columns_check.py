#!/usr/bin/python3
"""Checks that a printed compensation table keeps the columns of its memo.

    compensation_columns_check.py MEMO.txt PRINTED.pdf

MEMO.txt holds the memo lines the table was printed from (UTF-8). The words
of the PDF are read with pdftotext -bbox. Every memo line is found, in order,
as one printed line of the same words; then:
- every word starts where its character column puts it: one origin and one
  character pitch for all lines of a page (the memo's fixed-pitch layout);
- under a heading line (three or more fields of text, a field being what
  two blanks or more separate), each value of the rows of figures that
  follow ends nearer the end of its own heading than of any other heading.

Prints "OK: <lines> lines, <rows> rows under headings" and exits 0, or says
what differs and exits 1.
"""
import html
import re
import subprocess
import sys

WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>')
PAGE = re.compile(r"<page ")


def printed_lines(pdf):
    """[(page, [(xMin, xMax, text)])] of printed lines, top to bottom."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    lines = []
    for page, chunk in enumerate(PAGE.split(out)[1:], start=1):
        rows = {}
        for m in WORD.finditer(chunk):
            x0, y, x1, text = float(m.group(1)), float(m.group(2)), float(m.group(3)), html.unescape(m.group(4))
            key = next((k for k in rows if abs(k - y) < 1.0), y)
            rows.setdefault(key, []).append((x0, x1, text))
        for y in sorted(rows):
            lines.append((page, sorted(rows[y])))
    return lines


def word_columns(line):
    """[(column of the first character, column after the last, word)]."""
    return [(m.start(), m.end(), m.group()) for m in re.finditer(r"\S+", line)]


def fields(line):
    """[(start column, end column)] of the fields two blanks or more apart."""
    return [(m.start(), m.end()) for m in re.finditer(r"\S+(?: \S+)*", line)]


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def main():
    memo_file, pdf = sys.argv[1], sys.argv[2]
    with open(memo_file, encoding="utf-8") as f:
        memo = f.read().split("\n")
    printed = printed_lines(pdf)
    problems = []

    # Each memo line that has words, found in order among the printed lines.
    placed = {}  # memo index -> (page, [(x0, x1, text)])
    cursor = 0
    for i, line in enumerate(memo):
        words = line.split()
        if not words:
            continue
        for j in range(cursor, len(printed)):
            if [w[2] for w in printed[j][1]] == words:
                placed[i] = printed[j]
                cursor = j + 1
                break
        else:
            problems.append("memo line %d not printed as one line: %r" % (i + 1, line))

    # One origin and one pitch a page: x = origin + column * pitch.
    by_page = {}
    for i, (page, words) in placed.items():
        if "\t" in memo[i]:
            continue  # a tab's width is the renderer's
        for (c0, _, _), (x0, _, _) in zip(word_columns(memo[i]), words):
            by_page.setdefault(page, []).append((c0, x0, i))
    for page, points in by_page.items():
        cols = {p[0] for p in points}
        if len(cols) < 2:
            continue
        n = len(points)
        mc = sum(p[0] for p in points) / n
        mx = sum(p[1] for p in points) / n
        pitch = sum((p[0] - mc) * (p[1] - mx) for p in points) / sum((p[0] - mc) ** 2 for p in points)
        origin = mx - pitch * mc
        for c, x, i in points:
            off = x - (origin + pitch * c)
            if abs(off) > 0.3 * pitch:
                problems.append("page %d, memo line %d: a word of column %d at x=%.1f, %.1f pt from its column"
                                % (page, i + 1, c, x, off))

    # Values under their headings.
    rows_checked = 0
    for i, line in enumerate(memo):
        heads = fields(line)
        if len(heads) < 3 or any(is_number(line[a:b]) for a, b in heads) or i not in placed:
            continue
        head_ends = []
        for a, b in heads:
            inside = [w for (c0, c1, _), w in zip(word_columns(line), placed[i][1]) if a <= c0 and c1 <= b]
            head_ends.append(inside[-1][1])
        for k in range(i + 1, len(memo)):
            row = memo[k]
            if row.strip() == "..":
                continue
            values = row.split()
            if len(values) != len(heads) or not all(is_number(v) for v in values) or k not in placed:
                break
            rows_checked += 1
            for n, (_, x1, text) in enumerate(placed[k][1]):
                nearest = min(range(len(head_ends)), key=lambda h: abs(head_ends[h] - x1))
                if nearest != n:
                    problems.append("memo line %d: %r (ends at x=%.1f) stands under heading %d, not %d (ends %s)"
                                    % (k + 1, text, x1, nearest + 1, n + 1,
                                       ", ".join("%.1f" % e for e in head_ends)))

    if problems:
        print("\n".join(problems[:40]))
        sys.exit(1)
    print("OK: %d lines, %d rows under headings" % (len(placed), rows_checked))


if __name__ == "__main__":
    main()
