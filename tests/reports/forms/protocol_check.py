#!/usr/bin/python3
"""Checks a printed measurement protocol against what it was made from.

    protocol_check.py DATA.json PROTOCOL.pdf

DATA.json: the results lines of the axis, the standard, the condition
captions and values, the notes, the firm, the operator and the page label.
The two result columns are worked out here from the rules of the protocol:
a line without "|" is a heading with no value (and ends the unit); else the
text before the first "|" is the name; a rest holding "[" sets the unit to
the text up to "]" and has no value; a rest holding another "|" has the
text before it, a blank and the unit; any other rest shows "--". Each name
must stand on a line of pdftotext -layout's page with its value after it,
the lines in order; then the conditions, the notes, the firm after its
caption, the operator and the label. Prints OK or what is missing.
"""
import json
import re
import subprocess
import sys


def columns(lines):
    names, values, unit = [], [], ""
    for line in lines:
        if "|" not in line:
            names.append(line)
            values.append("")
            unit = ""
            continue
        name, rest = line.split("|", 1)
        names.append(name)
        if "[" in rest:
            after = rest.split("[", 1)[1]
            unit = after.split("]", 1)[0]
            values.append("")
        elif "|" in rest:
            values.append(rest.split("|", 1)[0] + " " + unit)
        else:
            values.append("--")
    return names, values


def squeeze(s):
    return " ".join(s.split())


def main():
    data = json.load(open(sys.argv[1], encoding="utf-8"))
    text = subprocess.run(["pdftotext", "-layout", sys.argv[2], "-"], capture_output=True, text=True,
                          check=True).stdout
    lines = [squeeze(l) for l in text.splitlines() if l.strip()]
    at = 0
    errors = []

    def find(*parts):
        """The next line from `at` holding the parts in order."""
        nonlocal at
        want = [squeeze(p) for p in parts if squeeze(p)]
        for i in range(at, len(lines)):
            pos = 0
            for p in want:
                pos = lines[i].find(p, pos)
                if pos < 0:
                    break
                pos += len(p)
            else:
                at = i + 1
                return True
        errors.append(f"not found after line {at}: {want}")
        return False

    find(data["standard_caption"], data["standard"])
    names, values = columns(data["results"])
    for n, v in zip(names, values):
        if squeeze(n) or squeeze(v):
            find(n, v)
    # The conditions beside the results: searched from the top again.
    at = 0
    for caption, value in zip(data["condition_captions"], data["conditions"]):
        find(caption, value)
    for note in [n for n in data["notes"] if n]:
        find(note)
    find(data["firm_caption"], data["firm"])
    find(data["operator_caption"], data["operator"])
    # The label's narrow spaces around the slash may be dropped.
    if not any(l.replace(" ", "") == data["label"].replace(" ", "") for l in lines):
        errors.append(f"no label {data['label']!r}")
    if errors:
        print("\n".join(errors))
        print("--- page text ---")
        print("\n".join(lines))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
