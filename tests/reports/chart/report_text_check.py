#!/usr/bin/python3
"""Checks the text of the printed end-to-end report against its data.

    report_text_check.py DATA.csv TEXT.txt PAGES

DATA.csv is what the test fed the report: one record a line,
"number;key;value;note", the note's lines joined by "|". TEXT.txt is
`pdftotext -layout` of the printed PDF, pages separated by form feeds.

The totals are worked out here from the data with exact decimals, never
taken from the report: each group's sum and count, the grand sum, the
average (rounded half away from zero to two places, as the report's mask
rounds) and the record count. Checked: the record lines in data order, one
group header before each group's first record and one footer with its sum
and count after its last record, every note line in order (a note that
crosses a page break shows on two pages), the summary's totals, and the page
numbers of every page, from system data ("Strona n") and from PAGENUMBER
("Str. n"). Prints what it checked; exit code 1 with the first mismatches.
"""
import re
import sys
from decimal import Decimal, ROUND_HALF_UP


def read_data(path):
    records = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            no, key, value, note = line.split(";", 3)
            records.append((int(no), key, Decimal(value), [n for n in note.split("|") if n]))
    return records


def money(d):
    return str(d.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    records = read_data(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        text = f.read()
    want_pages = int(sys.argv[3])
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    errors = []

    def check(cond, message):
        if not cond:
            errors.append(message)

    check(len(pages) == want_pages, "%d pages of text, PageCount %d" % (len(pages), want_pages))

    # Every line of the document with its page number, in reading order.
    lines = [(p + 1, ln) for p, page in enumerate(pages) for ln in page.split("\n")]

    rec_re = re.compile(r"^\s*R(\d{3})\s+([A-Z])\s+(-?\d+\.\d{2})\s*$")
    head_re = re.compile(r"^\s*Grupa\s+([A-Z])\s*$")
    foot_re = re.compile(r"Suma grupy\s+([A-Z])\s+(-?\d+\.\d{2})\s+Liczba\s+(\d+)")
    note_re = re.compile(r"Uwaga (\d+)/(\d+): ")
    events = []  # (kind, values, page)
    note_seen = []
    for page, ln in lines:
        m = rec_re.match(ln)
        if m:
            events.append(("R", (int(m[1]), m[2], m[3]), page))
        m = head_re.match(ln)
        if m:
            events.append(("H", m[1], page))
        m = foot_re.search(ln)
        if m:
            events.append(("F", (m[1], m[2], int(m[3])), page))
        for m in note_re.finditer(ln):
            note_seen.append((ln[m.start():].strip(), page))

    # What the data says must appear, in that order.
    want = []
    groups = []
    for i, (no, key, value, _) in enumerate(records):
        if i == 0 or records[i - 1][1] != key:
            want.append(("H", key))
            groups.append([key, Decimal(0), 0])
        want.append(("R", (no, key, money(value))))
        groups[-1][1] += value
        groups[-1][2] += 1
        if i == len(records) - 1 or records[i + 1][1] != key:
            want.append(("F", (key, money(groups[-1][1]), groups[-1][2])))
    got = [(k, v) for k, v, _ in events]
    check(got == want, "records, group headers and footers differ from the data")
    if got != want:
        for i, (a, b) in enumerate(zip(got, want)):
            if a != b:
                errors.append("first difference at item %d: printed %r, data %r" % (i, a, b))
                break
        if len(got) != len(want):
            errors.append("%d items printed, %d in the data" % (len(got), len(want)))

    want_notes = [n for r in records for n in r[3]]
    check([n for n, _ in note_seen] == want_notes,
          "note lines: %d printed, %d in the data, or out of order" % (len(note_seen), len(want_notes)))
    note_pages = sorted({p for _, p in note_seen})
    if want_notes:
        check(len(note_pages) >= 2, "the note does not cross a page break (pages %s)" % note_pages)

    total = sum((r[2] for r in records), Decimal(0))
    count = len(records)
    average = total / count if count else Decimal(0)
    # A float average exactly half-way between two cents rounds either way.
    check((average * 1000) != (average * 1000).to_integral_value() or (average * 1000) % 10 != 5,
          "the data's average %s lies on a rounding tie: change the data" % average)
    whole = "\n".join(pages)
    m = re.search(r"Suma całkowita\s+(-?\d+\.\d{2})", whole)
    check(m is not None and m[1] == money(total), "grand total %s, printed %s" % (money(total), m and m[1]))
    m = re.search(r"Średnia\s+(-?\d+\.\d{2})", whole)
    check(m is not None and m[1] == money(average),
          "average %s, printed %s" % (money(average), m and m[1]))
    m = re.search(r"Rekordów\s+(\d+)", whole)
    check(m is not None and int(m[1]) == count, "record count %d, printed %s" % (count, m and m[1]))

    for k, page in enumerate(pages, start=1):
        check(re.search(r"Strona\s+%d\b" % k, page) is not None, "page %d: no \"Strona %d\"" % (k, k))
        check(re.search(r"Str\.\s+%d\b" % k, page) is not None, "page %d: no \"Str. %d\"" % (k, k))

    if errors:
        for e in errors[:20]:
            print("MISMATCH:", e)
        return 1
    print("pages %d; records %d in order; groups %d: %s; notes %d lines on pages %s; "
          "total %s, average %s, count %d; page numbers 1..%d"
          % (len(pages), count, len(groups),
             ", ".join("%s %s/%d" % (g[0], money(g[1]), g[2]) for g in groups),
             len(want_notes), note_pages, money(total), money(average), count, len(pages)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
