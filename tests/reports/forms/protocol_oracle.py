#!/usr/bin/python3
"""Independent models of the measurement protocol's text rules and of the
chart page's rotation, checked against what the program made.

    protocol_oracle.py words TEXTS.json MADE.json
        TEXTS.json: a list of texts; MADE.json: for each text
        {"velocity": str, "names": [...], "values": [...]} as the program
        made them. The velocity value is the text from its end back to the
        second blank (all of it with fewer blanks); the word groups read the
        text word by word (a blank ends a word): of each four, the first goes
        to the names, the second and third joined by a blank to the values,
        the fourth is carried into the following word; what is gathered at
        the end goes to the values.

    protocol_oracle.py rotate SOURCE.raw W H ANGLE TARGET.raw TW TH FILL
        24-bit rows (3 bytes a pixel, no padding), top row first. The target
        started with every byte FILL. Each source pixel (x, y), x from the
        last down to 0 and within it y likewise, goes to
        tx = round(dx cos a - dy sin a) + TW // 2, ty = round(dx sin a + dy cos a) + TH // 2
        with dx = W // 2 - x, dy = H // 2 - y, halves to even; outside: dropped.

Prints OK or the first difference; exit 0 or 1.
"""
import json
import math
import sys

import numpy as np


def velocity(text):
    blanks = 0
    for i in range(len(text) - 1, -1, -1):
        if text[i] == " ":
            blanks += 1
            if blanks == 2:
                return text[i + 1:]
    return text


def word_groups(text):
    names, values = [], []
    words = text.split(" ")  # each blank ends the word before it
    carried = ""
    position = 0
    pending_value = None
    for k, w in enumerate(words[:-1]):
        word = carried + w
        carried = ""
        position += 1
        if position == 1:
            names.append(word)
        elif position == 2:
            pending_value = word
        elif position == 3:
            values.append(pending_value + " " + word)
            pending_value = None
        else:
            carried = word
            position = 0
    last = carried + words[-1]
    if pending_value is not None:
        last = pending_value + " " + last
    values.append(last)
    return names, values


def check_words(texts_file, made_file):
    texts = json.load(open(texts_file, encoding="utf-8"))
    made = json.load(open(made_file, encoding="utf-8"))
    for i, (t, m) in enumerate(zip(texts, made)):
        v = velocity(t)
        if v != m["velocity"]:
            return f"text {i} {t!r}: velocity {v!r}, made {m['velocity']!r}"
        names, values = word_groups(t)
        if names != m["names"] or values != m["values"]:
            return f"text {i} {t!r}: groups {names!r} {values!r}, made {m['names']!r} {m['values']!r}"
    if len(texts) != len(made):
        return f"{len(texts)} texts, {len(made)} made"
    return None


def check_rotate(src, w, h, angle, dst, tw, th, fill):
    source = np.fromfile(src, dtype=np.uint8).reshape(h, w, 3)
    made = np.fromfile(dst, dtype=np.uint8).reshape(th, tw, 3)
    target = np.full((th, tw, 3), fill, dtype=np.uint8)
    a = angle * math.pi / 180
    c, s = math.cos(a), math.sin(a)
    # Visiting order: x descending, within it y descending.
    xs, ys = np.meshgrid(np.arange(w - 1, -1, -1), np.arange(h - 1, -1, -1), indexing="ij")
    xs, ys = xs.ravel(), ys.ravel()
    dx = (w // 2 - xs).astype(np.float64)
    dy = (h // 2 - ys).astype(np.float64)
    tx = np.rint(dx * c - dy * s).astype(np.int64) + tw // 2
    ty = np.rint(dx * s + dy * c).astype(np.int64) + th // 2
    inside = (tx >= 0) & (tx < tw) & (ty >= 0) & (ty < th)
    xs, ys, tx, ty = xs[inside], ys[inside], tx[inside], ty[inside]
    # A later visit overwrites an earlier one on the same target pixel.
    flat = ty * tw + tx
    _, last = np.unique(flat[::-1], return_index=True)
    keep = len(flat) - 1 - last
    target[ty[keep], tx[keep]] = source[ys[keep], xs[keep]]
    if not np.array_equal(target, made):
        diff = np.argwhere(np.any(target != made, axis=2))
        y, x = diff[0]
        return f"{len(diff)} pixels differ, first at ({x}, {y}): {target[y, x]} expected, {made[y, x]} made"
    return None


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "words" and len(sys.argv) == 4:
        error = check_words(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 2 and sys.argv[1] == "rotate" and len(sys.argv) == 10:
        a = sys.argv
        error = check_rotate(a[2], int(a[3]), int(a[4]), float(a[5]), a[6], int(a[7]), int(a[8]), int(a[9]))
    else:
        print(__doc__)
        return 2
    if error:
        print(error)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
