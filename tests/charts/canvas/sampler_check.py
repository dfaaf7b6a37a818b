"""Runs the chart sampler into a temporary PNG and checks the file on its
own: signature, chunk CRCs, the zlib stream, every row's filter undone, the
size, and that the picture is far from blank (many colours, most of the area
not background).

usage: sampler_check.py <sampler program>
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, idat, ihdr = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, ctype, _, _, interlace = ihdr
    if depth != 8 or ctype not in (2, 6) or interlace != 0:
        raise ValueError("unexpected PNG format %r" % (ihdr,))
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("wrong data length")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
            elif f != 0:
                raise ValueError("bad filter %d" % f)
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def render_and_check(program, size, what, min_colours, min_ink):
    """Runs the program into a temporary PNG and decodes it; returns
    (bpp, rows), or None after saying why when the size is wrong or the
    picture looks blank (too few colours, too little non-white area)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, out], check=True, env=env, timeout=120)
        with open(out, "rb") as f:
            width, height, bpp, rows = decode_png(f.read())
    if (width, height) != size:
        print("unexpected size", width, height)
        return None
    colours, ink = set(), 0
    for row in rows[::2]:
        for x in range(0, width * bpp, bpp * 2):
            px = row[x:x + 3]
            colours.add(px)
            if px != b"\xff\xff\xff":
                ink += 1
    samples = (height // 2) * (width // 2)
    print("colours:", len(colours), "ink fraction: %.3f" % (ink / samples))
    if len(colours) < min_colours or ink < samples * min_ink:
        print("the %s looks blank" % what)
        return None
    return bpp, rows


def main():
    return 0 if render_and_check(sys.argv[1], (1200, 980), "sampler", 200, 0.15) else 1


if __name__ == "__main__":
    sys.exit(main())
