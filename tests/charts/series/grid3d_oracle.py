"""The colour and grid rules of the 3D grid series written out on their own
with numpy, to check the series against.

Commands (one per line on standard input, answers one line each):
  palette STYLE N LO HI        entries "upto:colour" of the palette built
                               over values LO..HI (STYLE pale, strong,
                               gray, invgray, rainbow)
  range START MID END F...     colours of the colour range at fractions F
                               (MID "none" for a two-colour range)
  sample NX NZ                 the sample surface at every node, rows outer
Colours are 0x00BBGGRR in hexadecimal.
"""
import sys

import numpy as np

RAINBOW = [0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
           0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
           0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC]


def join(r, g, b):
    return int(r) | (int(g) << 8) | (int(b) << 16)


def palette(style, n, lo, hi):
    # Entries from the smallest value, the range spread over n - 1 steps.
    first, step = lo, (hi - lo) / max(1, n - 1)
    i = np.arange(n, dtype=np.float64)
    if style in ("pale", "strong"):
        a = i * (np.pi if style == "pale" else 2 * np.pi) / n
        r = np.trunc((np.sin(a / 2) + 1) * 127)
        g = np.trunc((np.sin(a) + 1) * 127)
        b = np.trunc((np.cos(a) + 1) * 127)
        colours = [join(*c) for c in zip(r, g, b)]
    elif style in ("gray", "invgray"):
        # numpy rounds halves to even, as the series does.
        g = np.round(i * 255 / n)
        if style == "invgray":
            g = 255 - g
        colours = [join(v, v, v) for v in g]
    else:
        colours = [RAINBOW[k % 25] for k in range(n)]
    upto = first + i * step
    return " ".join(f"{u!r}:{c:06X}" for u, c in zip(upto, colours))


def split(c):
    return np.array([c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF], dtype=np.float64)


def range_colours(start, mid, end, fractions):
    s, e = split(start), split(end)
    out = []
    for f in fractions:
        if mid is None:
            c = e + np.round(f * (s - e))
        elif f >= 0.5:
            m = split(mid)
            c = m + np.round((f - 0.5) * 2 * (s - m))
        else:
            m = split(mid)
            c = e + np.round(f * 2 * (m - e))
        out.append(f"{join(*c):06X}")
    return " ".join(out)


def sample(nx, nz):
    x = np.arange(1, nx + 1, dtype=np.float64)
    z = np.arange(1, nz + 1, dtype=np.float64)
    zz, xx = np.meshgrid(z, x, indexing="ij")
    v = 0.5 * np.cos(xx / (0.2 * nx)) ** 2 + np.cos(zz / (0.2 * nz)) ** 2 - np.cos(zz / (0.5 * nz))
    return " ".join(repr(float(t)) for t in v.ravel())


def main():
    for line in sys.stdin:
        w = line.split()
        if not w:
            continue
        if w[0] == "palette":
            print(palette(w[1], int(w[2]), float(w[3]), float(w[4])))
        elif w[0] == "range":
            mid = None if w[2] == "none" else int(w[2], 16)
            print(range_colours(int(w[1], 16), mid, int(w[3], 16), [float(f) for f in w[4:]]))
        elif w[0] == "sample":
            print(sample(int(w[1]), int(w[2])))
        else:
            print("?")


if __name__ == "__main__":
    main()
