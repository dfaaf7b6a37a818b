#!/usr/bin/python3
"""Checks that a text printed in a protocol's results column stays clear of
what is printed beside it.

    protocol_column_check.py PROTOCOL.pdf BORDER TEXT

Reads the words' boxes with pdftotext -bbox (which reads text hidden under
another box too): the words of TEXT must stand on the page in order, each
ending left of where the word BORDER begins (the first value printed
beside the names, whose box is painted over them). Prints OK or what is
wrong.
"""
import html
import re
import subprocess
import sys


def words(pdf):
    page = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', page):
        found.append((float(m.group(1)), float(m.group(2)), float(m.group(3)), html.unescape(m.group(5))))
    return found


def main():
    pdf, border_word, text = sys.argv[1], sys.argv[2], sys.argv[3]
    boxes = words(pdf)
    starts = [b[0] for b in boxes if b[3] == border_word]
    if not starts:
        print(f"no word {border_word!r}")
        return 1
    border = starts[0]
    errors = []
    at = 0
    for word in text.split():
        while at < len(boxes) and boxes[at][3] != word:
            at += 1
        if at == len(boxes):
            errors.append(f"word {word!r} not printed (or not in order)")
            break
        x0, _, x1, _ = boxes[at][:4]
        if x1 >= border:
            errors.append(f"word {word!r} runs to x {x1:.1f}, under what stands beside from {border:.1f}")
        at += 1
    if errors:
        print("\n".join(errors))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
