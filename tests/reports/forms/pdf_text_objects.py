#!/usr/bin/env python3
"""Counts the text objects (BT ... ET) and the clip operations (W n, W* n)
in the content streams of a PDF.

Reads the file's streams itself (Flate or none), so it needs no PDF library:
prints two numbers, the count of BT operators and of clips over all streams
that hold page content (streams with a font or image program are skipped)."""
import re
import sys
import zlib


def streams(data):
    for m in re.finditer(rb"obj\s*<<(.*?)>>\s*stream\r?\n", data, re.S):
        head = m.group(1)
        end = data.find(b"endstream", m.end())
        body = data[m.end():end]
        if b"/FlateDecode" in head:
            try:
                body = zlib.decompressobj().decompress(body)
            except zlib.error:
                continue
        yield head, body


def main():
    data = open(sys.argv[1], "rb").read()
    texts = clips = 0
    for head, body in streams(data):
        if b"/Length1" in head or b"/Subtype" in head:
            continue  # an embedded font or an image
        texts += len(re.findall(rb"(?:^|\s)BT(?=\s)", body))
        clips += len(re.findall(rb"(?:^|\s)W\*?\s+n(?=\s)", body))
    print(texts, clips)


if __name__ == "__main__":
    main()
