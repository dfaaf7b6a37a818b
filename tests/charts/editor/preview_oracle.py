"""Paper and margin rules of the print preview, worked out on their own.

Usage: preview_oracle.py <cases file>

Each line of the cases file holds what the program computed for one random
case, blank-separated:

  w h pw ph  L T R B  pl pt pr pb  ml mt mr mb  dl dt dr db  xl xt xr xb

w x h is the client area, pw x ph the page, L T R B the percent margins;
pl..pb the paper rectangle, ml..mb the margins rectangle on it; dl..db a
dragged margins rectangle and xl..xb the percentages the program gave it.

The rules, written out here on their own:
- "round" rounds halves to even (Python's round does);
- multiplied and divided "with rounding": the exact quotient rounded to
  nearest, halves away from zero;
- "div" truncates toward zero.
Exit code 0 when every case agrees; the first disagreements are printed.
"""
from fractions import Fraction
import sys


def muldiv(a, b, c):
    if c == 0:
        return -1
    q = Fraction(a * b, c)
    sign = -1 if q < 0 else 1
    q = abs(q)
    whole = q.numerator // q.denominator
    if q - whole >= Fraction(1, 2):
        whole += 1
    return sign * whole


def div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def paper(w, h, pw, ph):
    if pw * h < ph * w:
        top = round(Fraction(h, 10))
        height = h - round(Fraction(h, 5))
        width = w if ph <= 0 else muldiv(pw, height, ph)
        left = div(w - width, 2)
        return (left, top, left + width, top + height)
    left = round(Fraction(w, 10))
    width = w - round(Fraction(w, 5))
    height = h if pw <= 0 else muldiv(ph, width, pw)
    top = div(h - height, 2)
    return (left, top, left + width, top + height)


def margins(p, m):
    pw, ph = p[2] - p[0], p[3] - p[1]
    return (p[0] + muldiv(m[0], pw, 100), p[1] + muldiv(m[1], ph, 100),
            p[2] - muldiv(m[2], pw, 100), p[3] - muldiv(m[3], ph, 100))


def percents(p, d):
    pw, ph = p[2] - p[0], p[3] - p[1]
    return (round(Fraction((d[0] - p[0]) * 100, pw)), round(Fraction((d[1] - p[1]) * 100, ph)),
            round(Fraction((p[2] - d[2]) * 100, pw)), round(Fraction((p[3] - d[3]) * 100, ph)))


def main():
    bad = 0
    count = 0
    for line in open(sys.argv[1]):
        v = [int(x) for x in line.split()]
        if not v:
            continue
        count += 1
        w, h, pw, ph = v[0:4]
        m = tuple(v[4:8])
        got_paper, got_margins = tuple(v[8:12]), tuple(v[12:16])
        dragged, got_percents = tuple(v[16:20]), tuple(v[20:24])
        want_paper = paper(w, h, pw, ph)
        want_margins = margins(want_paper, m)
        want_percents = percents(want_paper, dragged)
        for name, got, want in (("paper", got_paper, want_paper), ("margins", got_margins, want_margins),
                                ("percents", got_percents, want_percents)):
            if got != want:
                bad += 1
                if bad <= 10:
                    print("%s of %s: got %s, expected %s" % (name, line.strip(), got, want))
    print("%d cases, %d disagreements" % (count, bad))
    return 0 if bad == 0 and count > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
