#!/usr/bin/python3
"""Writes the compensation tables of a fixture in every requested variant,
worked out here on their own from the table formats' description, as the
bytes a saved file has (lines ended by CR LF, code page 1250).

usage: compensation_golden.py fixture.json out_dir

The fixture (JSON): "points" [[D, A, R], ...] (mm; floats as exact texts),
"first_cycle" [D, ...], "axis", "date", "file", "now" (the current-date text
as the system writes it), "coefficient" (1/°C), "variants" {name: options}.
Options: format (0..5), system, base, base_value, error_unit, axis, s840,
reverse, negate, mirror (every D negated: a descending axis), one_way (the run
was measured forward only: its R values are no measurement, the tables
correct by A alone, write "--" for a reverse figure and "not measured" for the
backlash, and leave out SIEMENS' backlash line and Heidenhain's BACKLASH
column, which hold numbers for the controller)."""
import json
import math
import os
import sys
from decimal import Decimal, ROUND_HALF_UP


def fixed(v, decimals):
    """Fixed notation of a double: its exact value rounded once, half away
    from zero; a result of zero is written without a sign."""
    q = Decimal(v).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    if q == 0:
        q = abs(q)
    return '{:f}'.format(q)


def fixed_significant(v, significant, decimals):
    """Fixed notation after rounding to a number of significant digits."""
    d = Decimal(v)
    if d == 0:
        return fixed(0.0, decimals)
    exp = d.adjusted() - significant + 1
    d = d.quantize(Decimal(1).scaleb(exp), rounding=ROUND_HALF_UP)
    return fixed(float(d), decimals)


def right(text, width):
    return text.rjust(width)


def to_um(mm):
    return mm * 1000


def to_inch(mm):
    return mm / 25.4


def to_mils(mm):
    return mm * 1000 / 25.4


def in_error_unit(unit, mm):
    return {0: mm, 1: to_um(mm), 2: to_inch(mm), 3: to_mils(mm)}[unit]


def error_text(unit, mm):
    return fixed(in_error_unit(unit, mm), 0 if unit == 1 else 4)


def round_to_step(decimals, step, v):
    """The value rounded to a multiple of the step: |v| and the step scaled by
    10^(decimals+1), each rounded to an integer (ties to even); a remainder of
    half a step or more rounds away from zero; the sign of v comes back."""
    p = decimals + 1 if decimals >= 0 else 1
    scale = 10 ** p
    # The scaling is done in extended precision in the program; the exact
    # product decides the same whenever it is not within a hair of a half.
    f = int((Decimal(abs(v)) * scale).to_integral_value(rounding='ROUND_HALF_EVEN'))
    g = int((Decimal(step) * scale).to_integral_value(rounding='ROUND_HALF_EVEN'))
    q, r = divmod(f, g)
    m = q * g if r < g // 2 else (q + 1) * g
    rounded = m / scale
    return -rounded if v < 0 else rounded


def mid(p):
    return (p[1] + p[2]) / 2


NOT_MEASURED = '--'


def centre(p, o):
    return p[1] if o.get('one_way') else mid(p)


def error(a, r, ref, o):
    """A point's error from the reference: forward only, or both directions."""
    return a - ref if o.get('one_way') else (a + r - 2 * ref) / 2


def backlash_line(points, o):
    if o.get('one_way'):
        return 'Mean Backlash: not measured'
    # Written in micrometres, the machine units line 5 declares.
    return 'Mean Backlash: ' + fixed(to_um(mean_backlash(points)), 0) + ' Machine Units'


def mean_backlash(points):
    s = 0.0
    for p in points:
        s += p[1] - p[2]
    return s / len(points)


def plot_header(fx, title, unit, o):
    lines = [title + fx['axis'] + '-Axis',
             'Filename: ' + fx['file'],
             'Acquisition date: ' + fx['date'],
             'Current date: ' + fx['now'],
             'Machine units - 1 micrometer',
             'Number of Target Positions: %d' % len(fx['first_cycle']),
             backlash_line(fx['points'], o),
             '']
    p, e = {0: ('mm', 'mm'), 1: ('mm', '\u00b5m'), 2: ('inch', 'inch'), 3: ('inch', 'mils')}[unit]
    lines.append(right('Pos. #', 10) + right('Pos.Value [' + p + ']', 20) + right('Fwd. [' + e + ']', 20)
                 + right('Rev. [' + e + ']', 20) + right('Mean [' + e + ']', 20))
    lines.append('..')
    return lines


def position(unit, d):
    return d / 25.4 if unit in (2, 3) else d


def absolute(fx, o):
    pts, unit, b = fx['points'], o['error_unit'], o['base_value']
    lines = plot_header(fx, 'Qmx50 Linear Error Plot - ', unit, o)
    ref = centre(pts[0], o)
    plus = pts[-1][0] > b
    for i, (d, a, r) in enumerate(pts):
        pos = position(unit, d) + b if plus else position(unit, d) - b
        rev = NOT_MEASURED if o.get('one_way') else error_text(unit, r - ref)
        lines.append(right(str(i + 1), 6) + right(fixed(pos, 4), 20) + right(error_text(unit, a - ref), 20)
                     + right(rev, 20) + right(error_text(unit, error(a, r, ref, o)), 20))
    return lines


def incremental(fx, o):
    pts, unit, b = fx['points'], o['error_unit'], o['base_value']
    lines = plot_header(fx, 'Qmx50 Incremental Error Plot - ', unit, o)
    for i in range(len(pts) - 1):
        p, n = pts[i], pts[i + 1]
        rev = NOT_MEASURED if o.get('one_way') else error_text(unit, n[2] - p[2])
        lines.append(right(str(i + 1), 6) + right(fixed(position(unit, p[0]) - b, 4), 20)
                     + right(error_text(unit, n[1] - p[1]), 20) + right(rev, 20)
                     + right(error_text(unit, centre(n, o) - centre(p, o)), 20))
    return lines


def hp(fx, o):
    pts = fx['points']
    lines = ['Qmx50 Linear Error Plot - ' + fx['axis'] + '-Axis',
             'Filename: ' + fx['file'],
             'Acquisition date: ' + fx['date'],
             'Current date: ' + fx['now'],
             'Expansion Coefficient: ' + fixed_significant(fx['coefficient'] * 1e6, 3, 1) + ' \u00b5m/\u00b0C',
             'Compensation: Absolute / Recorded Error / Algebraic Sign Convention',
             'Machine Zero Pt target value: 0 mm',
             'Independent Forward and Reverse Compensation',
             'Machine units - 1 micrometer',
             'Number of Target Positions: %d' % len(fx['first_cycle']),
             backlash_line(pts, o),
             '',
             # Decided: the heads name the units the values have.
             right('Pos. #', 10) + right('Pos.Value [mm]', 20) + right('Fwd. [\u00b5m]', 20)
             + right('Rev. [\u00b5m]', 20),
             '..']
    ref = centre(pts[0], o)
    for i, (d, a, r) in enumerate(pts):
        rev = NOT_MEASURED if o.get('one_way') else fixed(to_um(r - ref), 0)
        lines.append(right(str(i + 1), 6) + right(fixed(d, 4), 20) + right(fixed(to_um(a - ref), 0), 20)
                     + right(rev, 20))
    return lines


def siemens(fx, o):
    pts = fx['points']
    s = str(o['system'])
    x = ['AX1', 'AX2', 'AX3'][o['axis']]
    backlash = [] if o.get('one_way') else ['N32450 $MA_BACKLASH[%s,%s]=' % (s, x) + fixed(mean_backlash(pts), 4)]
    enable = 'N32700 $MA_ENC_COMP_ENABLE[%s,%s]=1' % (s, x)
    if o['s840']:
        lines = ['%_N_' + x + '_EEC_INI', '', 'METRIC', '', 'CHANDATA(1)'] + backlash + [enable]
    else:
        lines = backlash
    work = [list(p) for p in (reversed(pts) if o['reverse'] else pts)]
    ba, br = work[o['base']][1], work[o['base']][2]
    for p in work:
        p[1] -= ba
        p[2] -= br
    first, last = work[0][0], work[-1][0]
    lo, hi = (first, last) if last > 0 else (last, first)
    lines.append('$AA_ENC_COMP_MIN[%s,%s]=' % (s, x) + fixed(lo, 4))
    lines.append('$AA_ENC_COMP_MAX[%s,%s]=' % (s, x) + fixed(hi, 4))
    lines.append('$AA_ENC_COMP_STEP[%s,%s]=' % (s, x) + fixed(abs(work[1][0] - work[0][0]), 4))
    sign = -1.0 if o['negate'] else 1.0
    carry = 0.0
    for k, p in enumerate(work):
        v = carry + sign * centre(p, o)
        rounded = round_to_step(3, 0.001, v)
        carry = v - rounded
        lines.append('$AA_ENC_COMP[%s,%d,%s]=' % (s, k, x) + fixed(rounded, 4))
    if not o['s840']:
        lines.append(enable)
    lines.append('M17')
    return lines


def fanuc(fx, o):
    pts = fx['points']
    n = len(pts)
    p = 'P' + str(o['axis'] + 1)
    b = o['base']
    lines = ['G10L50;',
             'N3605' + p + 'R0;',
             # Decided: the base point's compensation-point number.
             'N3620' + p + 'R%d;' % b,
             'N3621' + p + 'R0;',
             'N3622' + p + 'R%d;' % (n - 1),
             'N3623' + p + 'R1;',
             # Decided: the interval in micrometres like every data line.
             'N3624' + p + 'R' + fixed(to_um(pts[1][0] - pts[0][0]), 0) + ';',
             'N10000' + p + 'R' + fixed(to_um(centre(pts[0], o) - centre(pts[b], o)), 0) + ';']
    for i in range(1, n):
        lines.append('N%d' % (10000 + i) + p + 'R' + fixed(to_um(centre(pts[i], o) - centre(pts[i - 1], o)), 0)
                     + ';')
    lines.append('G11;')
    return lines


def heidenhain(fx, o):
    pts = fx['points']
    one_way = o.get('one_way')
    heads = ('AXISPOS', 'X', 'Y', 'Z') if one_way else ('AXISPOS', 'BACKLASH', 'X', 'Y', 'Z')
    lines = ['BEGIN\t' + fx['file'] + '\tMM', right('NR', 10) + ''.join(right(h, 20) for h in heads)]
    ref = centre(pts[0], o)
    for i, (d, a, r) in enumerate(pts):
        err = fixed(to_um(error(a, r, ref, o)), 0)
        cols = [err if k == o['axis'] else '0' for k in range(3)]
        backlash = '' if one_way else right(fixed(to_um(a - r), 0), 20)
        lines.append(right(str(i + 1), 6) + right(fixed(d, 4), 20) + backlash
                     + ''.join(right(c, 20) for c in cols))
    lines.append('[END]')
    return lines


BUILDERS = [absolute, incremental, siemens, hp, fanuc, heidenhain]


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        fx = json.load(f)
    fx['points'] = [[float(v) for v in p] for p in fx['points']]
    fx['first_cycle'] = [float(v) for v in fx['first_cycle']]
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, o in fx['variants'].items():
        v = dict(fx)
        if o.get('mirror'):
            # A descending axis: the same run measured towards the negative side.
            v['points'] = [[-p[0], p[1], p[2]] for p in fx['points']]
            v['first_cycle'] = [-d for d in fx['first_cycle']]
        lines = BUILDERS[o['format']](v, o)
        data = ''.join(line + '\r\n' for line in lines).encode('cp1250')
        with open(os.path.join(out, name + '.txt'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
