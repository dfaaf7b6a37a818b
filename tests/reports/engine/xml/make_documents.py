"""Writes the XML report documents the viewer tests read.

Usage: make_documents.py OUTDIR

The pictures are BMP files written here byte by byte; the LZW-coded one is
coded here from the rules of the format (9- to 12-bit codes, most
significant bit first, clear 256, end 257, the width grows when the
decoder's next index reaches 512, 1024 and 2048).
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET


def bmp24(width, height, pixel, ppm=3780):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y from the top."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), ppm, ppm, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    return head + info + bytes(data)


def lzw(data):
    bits = []

    def put(code, width):
        for i in range(width - 1, -1, -1):
            bits.append((code >> i) & 1)

    def width(count):
        n = 258 + count
        return 9 + (n >= 512) + (n >= 1024) + (n >= 2048)

    put(256, 9)
    table = {bytes([i]): i for i in range(256)}
    count = 0
    w = b""
    for b in data:
        wc = w + bytes([b])
        if wc in table:
            w = wc
            continue
        put(table[w], width(count))
        count += 1
        table[wc] = 257 + count
        w = bytes([b])
    if w:
        put(table[w], width(count))
        count += 1
    assert 258 + count < 4096, "test pictures stay below a full table"
    put(257, width(count))
    while len(bits) % 8:
        bits.append(0)
    return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def picture_pixel(x, y):
    # Quadrants: red, green / blue, yellow.
    if y < 4:
        return (255, 0, 0) if x < 4 else (0, 255, 0)
    return (0, 0, 255) if x < 4 else (255, 255, 0)


def item(page, kind, **attrs):
    text = attrs.pop("text", None)
    e = ET.SubElement(page, "Item", Type=kind, **{k: str(v) for k, v in attrs.items()})
    if text is not None:
        e.text = text
    return e


def hexed(data):
    h = data.hex().upper()
    # Line breaks and spaces are not digits: the reader skips them.
    return "\n".join(h[i:i + 64] for i in range(0, len(h), 64))


def main_document():
    root = ET.Element("Report")
    ET.SubElement(root, "Header", Pagewidth="210", Pageheight="297", PaperName="A4",
                  Orientation="Portrait", Title="Sample report")
    p1 = ET.SubElement(root, "Page")
    # Shapes: filled ones have no outline, outlined ones no fill.
    item(p1, "graphic", LY=0, X=10, Y=10, Width=20, Height=10, Color="000000", BC="FF0000", FT="fill", LW=1, SP=0)
    item(p1, "graphic", LY=0, X=40, Y=10, Width=20, Height=10, Color="#0000FF", BC="FF0000", FT="none", LW=1, SP=0)
    item(p1, "graphic", LY=0, X=70, Y=10, Width=20, Height=20, Color="000000", BC="00FF00", FT="fill", LW=1, SP=1)
    item(p1, "graphic", LY=0, X=100, Y=10, Width=20, Height=20, Color="0000FF", BC="00FF00", FT="line", LW=1, SP=1)
    item(p1, "graphic", LY=0, X=10, Y=40, Width=30, Height=20, Color="000000", FT="", LW=1, SP=2)
    item(p1, "graphic", LY=0, X=50, Y=40, Width=30, Height=20, Color="000000", FT="", LW=1, SP=3)
    item(p1, "graphic", LY=0, X=70, Y=40, Width=20, Height=20, Color="000000", FT="", LW=1, SP=7)
    item(p1, "graphic", LY=0, X=100, Y=40, Width=20, Height=20, Color="000000", FT="", LW=1, SP=8)
    # Layers: the layer-0 box comes first in the file but lies on top.
    item(p1, "graphic", LY=0, X=130, Y=10, Width=20, Height=20, Color="000000", BC="0000FF", FT="fill", SP=0)
    item(p1, "graphic", LY=2, X=140, Y=20, Width=20, Height=20, Color="000000", BC="00FF00", FT="fill", SP=0)
    # Texts: plain, bold, decorated, rotated by 90 degrees.
    item(p1, "text", LY=0, X=10, Y=80, Width=60, Height=12, Color="000000", Font="Liberation Sans",
         CID="plain", DBR=4, text="Measured total")
    item(p1, "text", LY=0, X=10, Y=95, Width=60, Height=12, Color="000000", Font="Liberation Sans", FW="bold",
         CID="bold", DBR=5, text="Measured total")
    item(p1, "text", LY=0, X=10, Y=110, Width=60, Height=12, Color="000000", Font="Liberation Sans",
         Dec="italic underline strike", CID="decorated", DBR=6, text="Measured total")
    item(p1, "text", LY=0, X=100, Y=140, Width=10, Height=12, Color="000000", Font="Liberation Sans", FR=900,
         CID="rotated", DBR=7, text="Rotated line")
    # Pictures: raw, LZW-coded, data that is no bitmap, an unknown coding.
    bmp = bmp24(8, 8, picture_pixel)
    item(p1, "image", LY=0, X=10, Y=150, Width=8 * 25.4 / 96, Height=8 * 25.4 / 96, Cmp="none", CID="raw", DBR=0,
         text=hexed(bmp))
    item(p1, "image", LY=0, X=30, Y=150, Width=8 * 25.4 / 96, Height=8 * 25.4 / 96, Cmp="lzw", CID="coded", DBR=1,
         text=hexed(lzw(bmp)))
    item(p1, "image", LY=0, X=50, Y=150, Width=10, Height=10, Cmp="none", CID="broken", DBR=2,
         text="424D00FF00FF")
    item(p1, "image", LY=0, X=70, Y=150, Width=10, Height=10, Cmp="zip", CID="unknown", DBR=3, text="00")
    # A band area: Y is its bottom edge.
    item(p1, "band", LY=0, X=0, Y=220, Width=210, Height=20, CID="detail", DBR=9)
    p2 = ET.SubElement(root, "Page")
    item(p2, "text", LY=1, X=20, Y=20, Width=60, Height=10, Color="FF0000", CID="second", DBR=0,
         text="second page TOTAL")
    return root


def header_only(**attrs):
    root = ET.Element("Report")
    ET.SubElement(root, "Header", **attrs)
    page = ET.SubElement(root, "Page")
    item(page, "graphic", LY=0, X=1, Y=1, Width=5, Height=5, Color="000000", BC="000000", FT="fill", SP=0)
    return root


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    docs = {
        "main.xml": main_document(),
        "no_width.xml": header_only(Pageheight="297"),
        "no_height.xml": header_only(Pagewidth="210"),
        "zero.xml": header_only(Pagewidth="0", Pageheight="297"),
        "negative.xml": header_only(Pagewidth="210", Pageheight="-297"),
        "absurd.xml": header_only(Pagewidth="1e300", Pageheight="297"),
        "not_a_number.xml": header_only(Pagewidth="wide", Pageheight="297"),
        "comma.brx": header_only(Pagewidth="100,5", Pageheight="50,25"),
    }
    for name, root in docs.items():
        ET.ElementTree(root).write(os.path.join(out, name), encoding="utf-8", xml_declaration=True)
    with open(os.path.join(out, "picture.bmp"), "wb") as f:
        f.write(bmp24(8, 8, picture_pixel))


if __name__ == "__main__":
    main()
