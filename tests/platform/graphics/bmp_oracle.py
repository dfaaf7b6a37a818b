#!/usr/bin/python3
"""Independent BMP reader/writer for the bitmap tests.

read FILE   -> prints "W H BPP COMP TOPDOWN PPMX PPMY NPAL" and one line per
               row (top first) of RRGGBB pixel colours; checks the header
               sizes against the file and that row padding is zero.
write FILE BPP TOPDOWN W H HEX...  -> writes a BMP of the given pixel colours
               (RRGGBB, top row first) with a palette built from the colours
               for BPP <= 8, BI_RGB (or 5-6-5 bit fields for BPP 16x).
"""
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    assert data[:2] == b'BM'
    fsize, _, off = struct.unpack_from('<IIII', data, 2)[0], 0, struct.unpack_from('<I', data, 10)[0]
    assert fsize == len(data), (fsize, len(data))
    hsz, w, h, planes, bpp, comp, simg, ppmx, ppmy, nused, _ = struct.unpack_from('<IiiHHIIiiII', data, 14)
    assert hsz == 40 and planes == 1
    topdown = h < 0
    h = abs(h)
    pos = 54
    masks = None
    if comp == 3:
        masks = struct.unpack_from('<III', data, pos)
        pos += 12
    npal = nused if nused else (1 << bpp if bpp <= 8 else 0)
    pal = [struct.unpack_from('<BBBB', data, pos + 4 * i) for i in range(npal)]
    pos += 4 * npal
    assert pos == off, (pos, off)
    stride = ((w * bpp + 31) // 32) * 4
    assert simg == stride * h
    assert off + stride * h == len(data)
    print(w, h, bpp, comp, int(topdown), ppmx, ppmy, npal)
    rows = []
    for r in range(h):
        row = data[off + r * stride: off + (r + 1) * stride]
        used = (w * bpp + 7) // 8
        assert all(b == 0 for b in row[used:]), 'padding not zero'
        px = []
        for x in range(w):
            if bpp <= 8:
                bit = x * bpp
                v = (row[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
                b, g, r_, _ = pal[v]
            elif bpp == 16:
                v = struct.unpack_from('<H', row, 2 * x)[0]
                if masks == (0xF800, 0x07E0, 0x001F):
                    r5, g6, b5 = v >> 11, (v >> 5) & 63, v & 31
                    r_, g, b = (r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)
                else:
                    assert masks is None
                    r5, g5, b5 = (v >> 10) & 31, (v >> 5) & 31, v & 31
                    r_, g, b = [(c << 3) | (c >> 2) for c in (r5, g5, b5)]
            elif bpp == 24:
                b, g, r_ = row[3 * x:3 * x + 3]
            else:
                b, g, r_, a = row[4 * x:4 * x + 4]
            px.append('%02X%02X%02X' % (r_, g, b))
        rows.append(' '.join(px))
    if not topdown:
        rows.reverse()
    print('\n'.join(rows))


def write(path, bpp, topdown, w, h, hexes):
    cols = [int(c, 16) for c in hexes]
    assert len(cols) == w * h
    pal = []
    if bpp <= 8:
        for c in cols:
            if c not in pal:
                pal.append(c)
        assert len(pal) <= (1 << bpp)
    fbpp = 16 if bpp == 15 else bpp
    stride = ((w * fbpp + 31) // 32) * 4
    rows = []
    for y in range(h):
        row = bytearray(stride)
        for x in range(w):
            c = cols[y * w + x]
            r, g, b = c >> 16, (c >> 8) & 255, c & 255
            if bpp <= 8:
                v = pal.index(c)
                bit = x * bpp
                row[bit // 8] |= v << (8 - bpp - bit % 8)
            elif bpp == 15:
                struct.pack_into('<H', row, 2 * x, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
            elif bpp == 16:
                struct.pack_into('<H', row, 2 * x, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
            elif bpp == 24:
                row[3 * x:3 * x + 3] = bytes((b, g, r))
            else:
                row[4 * x:4 * x + 4] = bytes((b, g, r, 0))
        rows.append(bytes(row))
    if not topdown:
        rows.reverse()
    masks = struct.pack('<III', 0xF800, 0x07E0, 0x1F) if bpp == 16 else b''
    paldata = b''.join(struct.pack('<BBBB', c & 255, (c >> 8) & 255, c >> 16, 0) for c in pal)
    off = 14 + 40 + len(masks) + len(paldata)
    pix = b''.join(rows)
    hdr = struct.pack('<IiiHHIIiiII', 40, w, -h if topdown else h, 1, fbpp, 3 if bpp == 16 else 0,
                      len(pix), 2835, 2835, len(pal), 0)
    out = b'BM' + struct.pack('<IHHI', off + len(pix), 0, 0, off) + hdr + masks + paldata + pix
    open(path, 'wb').write(out)


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        write(sys.argv[2], int(sys.argv[3]), sys.argv[4] == '1', int(sys.argv[5]), int(sys.argv[6]), sys.argv[7:])
