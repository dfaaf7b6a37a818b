#!/usr/bin/python3
"""Writer and reader of a series' "Data" bytes, written from the format's
description with struct alone.

Layout (little-endian): flags byte (1 X values stored, 2 colours, 4 labels,
8 mark positions), int32 point count, then per point: the non-mandatory
value (double, flag 1), the mandatory value (double), the colour (uint32,
flag 2), the label (flag 4: byte 255, int32 byte count, cp1250 bytes; the
reader also takes a length byte below 255 and that many bytes), one double
per further value list, the mark position (flag 8: int32 x2, bool, int32 x2,
bool, int32 x4). The mandatory value is Y, or X for a horizontal series.

Flags on writing: 1 when any non-mandatory value differs from its index
(not for a series whose X values do not matter); 2 when any colour is
neither clDefault nor the series colour; 4 when any label is non-empty;
8 when any mark position is custom. Every point counts.

Modes, one JSON object per input line:
  write  a series ({"x", "y", "colors", "labels", "further", "horizontal",
         "series_color", "x_matter", "marks", "old_labels"}; doubles as hex
         floats, labels as hex of UTF-8) -> the bytes as hex, one line each.
  check  {"hex", "horizontal", "further", "got": a series as above}: decodes
         the bytes and compares the points with "got"; prints each
         difference and exits 1 when there is any."""
import json
import struct
import sys

CL_DEFAULT = 0x20000000
MARK = struct.Struct('<ii?ii?iiii')


def floats(values):
    return [float.fromhex(v) for v in values]


def label_text(h):
    return bytes.fromhex(h).decode('utf-8')


def write(s):
    xs, ys = floats(s['x']), floats(s['y'])
    n = len(xs)
    horizontal = s.get('horizontal', False)
    other, mandatory = (ys, xs) if horizontal else (xs, ys)
    colors = s.get('colors') or [CL_DEFAULT] * n
    labels = [label_text(h) for h in (s.get('labels') or [''] * n)]
    further = [floats(col) for col in s.get('further', [])]
    # A point without a position of its own gets the default, all zero.
    marks = (s.get('marks') or []) + [[0, 0, False, 0, 0, False, 0, 0, 0, 0]] * n
    flags = 0
    if s.get('x_matter', True) and any(v != i for i, v in enumerate(other)):
        flags |= 1
    if any(c not in (CL_DEFAULT, s.get('series_color', CL_DEFAULT)) for c in colors):
        flags |= 2
    if any(labels):
        flags |= 4
    if any(m[5] for m in marks):
        flags |= 8
    out = bytearray(struct.pack('<Bi', flags, n))
    for i in range(n):
        if flags & 1:
            out += struct.pack('<d', other[i])
        out += struct.pack('<d', mandatory[i])
        if flags & 2:
            out += struct.pack('<I', colors[i])
        if flags & 4:
            raw = labels[i].encode('cp1250')
            if s.get('old_labels'):
                out += struct.pack('<B', len(raw)) + raw
            else:
                out += struct.pack('<Bi', 255, len(raw)) + raw
        for col in further:
            out += struct.pack('<d', col[i])
        if flags & 8:
            out += MARK.pack(*marks[i])
    return out.hex()


def read(data, horizontal, further_count):
    pos = 0

    def take(fmt):
        nonlocal pos
        values = struct.unpack_from(fmt, data, pos)
        pos += struct.calcsize(fmt)
        return values

    flags, n = take('<Bi')
    points = {'x': [], 'y': [], 'colors': [], 'labels': [], 'further': [[] for _ in range(further_count)],
              'marks': []}
    for i in range(n):
        first = take('<d')[0] if flags & 1 else float(i)
        second = take('<d')[0]
        if horizontal:
            first, second = second, first
        points['x'].append(first)
        points['y'].append(second)
        points['colors'].append(take('<I')[0] if flags & 2 else CL_DEFAULT)
        label = ''
        if flags & 4:
            length = take('<B')[0]
            if length == 255:
                length = take('<i')[0]
            label = data[pos:pos + length].decode('cp1250')
            pos += length
        points['labels'].append(label)
        for col in points['further']:
            col.append(take('<d')[0])
        if flags & 8:
            points['marks'].append(list(take(MARK.format)))
    if pos != len(data):
        raise ValueError('%d bytes left over' % (len(data) - pos))
    return points


def check(case):
    want = read(bytes.fromhex(case['hex']), case.get('horizontal', False), case.get('further', 0))
    got = case['got']
    have = {'x': floats(got['x']), 'y': floats(got['y']),
            'colors': got.get('colors') or [CL_DEFAULT] * len(got['x']),
            'labels': [label_text(h) for h in (got.get('labels') or [''] * len(got['x']))],
            'further': [floats(col) for col in got.get('further', [])],
            'marks': got.get('marks') or []}
    bad = []
    for key in ('x', 'y', 'colors', 'labels', 'further'):
        if have[key] != want[key]:
            bad.append('%s: got %r, expected %r' % (key, have[key][:20], want[key][:20]))
    if want['marks'] and [list(m) for m in have['marks']] != want['marks']:
        bad.append('marks: got %r, expected %r' % (have['marks'], want['marks']))
    return bad


def main():
    mode = sys.argv[1]
    failed = 0
    for n, line in enumerate(sys.stdin, 1):
        case = json.loads(line)
        if mode == 'write':
            print(write(case))
        else:
            for b in check(case):
                failed += 1
                print('line %d: %s' % (n, b))
    sys.exit(1 if failed else 0)


main()
