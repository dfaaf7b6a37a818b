#!/usr/bin/python3
"""Independent reader and writer of positioning measurement files and a
checker of their text export, written from the file layout alone: a
1187-byte header of short strings (variant at offset 91, 9 characters), then
a little-endian Int32 cycle count and per cycle the point lists (Int32 count,
then Dystans, Xa, Xr as doubles); three lists per cycle when the variant's
first character is "1". The main list's Xa and Xr are stored in thousandths.

  read FILE            prints the file's variant and values (deviations
                       divided by 1000) one per line, repr-exact
  write FILE VARIANT   writes a file from stdin lines "c L d xa xr" (cycle,
                       list 0..2, values in mm; main deviations times 1000)
  export TXT DT2 [3D]  checks the export TXT (cp1250, tab-separated) against
                       rows computed from DT2: prints OK or the differences
"""
import csv
import io
import struct
import sys

HEADER = 1187
OLD_HEADER = 646
SIGNATURE = b"\x18MACHINE_DATA_NEW_VERSION"


def short_string(buf, offset, maxlen):
    n = min(buf[offset], maxlen)
    return buf[offset + 1:offset + 1 + n].decode("cp1250")


def read_file(path):
    data = open(path, "rb").read()
    if len(data) >= HEADER and data[:25] == SIGNATURE:
        variant = short_string(data, 91, 9)
        header = {
            "machine": short_string(data, 101, 100),
            "serial": short_string(data, 202, 100),
            "operator": short_string(data, 303, 100),
            "firm": short_string(data, 404, 100),
            "date": short_string(data, 505, 50),
            "axis": short_string(data, 556, 20),
            "air": short_string(data, 577, 20),
            "material": short_string(data, 598, 20),
            "humidity": short_string(data, 619, 20),
            "pressure": short_string(data, 640, 20),
            "reference": short_string(data, 661, 20),
            "notes": [short_string(data, 682 + 101 * i, 100) for i in range(5)],
        }
        pos = HEADER
    else:
        variant, header, pos = "0", None, OLD_HEADER
    three = variant[:1] == "1"
    (ncycles,) = struct.unpack_from("<i", data, pos)
    pos += 4
    cycles = []
    for _ in range(ncycles):
        lists = []
        for _ in range(3 if three else 1):
            (n,) = struct.unpack_from("<i", data, pos)
            pos += 4
            pts = [struct.unpack_from("<ddd", data, pos + 24 * k) for k in range(n)]
            pos += 24 * n
            lists.append(pts)
        cycles.append(lists)
    return variant, header, cycles


def cmd_read(path):
    variant, _, cycles = read_file(path)
    print("variant", variant)
    print("cycles", len(cycles))
    for c, lists in enumerate(cycles):
        for l, pts in enumerate(lists):
            for d, xa, xr in pts:
                if l == 0:
                    xa, xr = xa / 1000, xr / 1000
                print("p", c, l, repr(d), repr(xa), repr(xr))
    # The stored bytes themselves, for the 1e12 -> 1e15 check.
    for c, lists in enumerate(cycles):
        for d, xa, xr in lists[0]:
            print("raw", c, repr(xa), repr(xr))


def cmd_write(path, variant):
    cycles = {}
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        c, l = int(parts[0]), int(parts[1])
        d, xa, xr = (float(x) for x in parts[2:5])
        if l == 0:
            xa, xr = xa * 1000, xr * 1000
        cycles.setdefault(c, {}).setdefault(l, []).append((d, xa, xr))
    header = bytearray(HEADER)
    header[:25] = SIGNATURE
    v = variant.encode("cp1250")
    header[91] = len(v)
    header[92:92 + len(v)] = v
    for off, text in ((101, "Oracle machine"), (303, "Oracle")):
        b = text.encode("cp1250")
        header[off] = len(b)
        header[off + 1:off + 1 + len(b)] = b
    out = bytes(header) + struct.pack("<i", len(cycles))
    nlists = 3 if variant[:1] == "1" else 1
    for c in sorted(cycles):
        for l in range(nlists):
            pts = cycles[c].get(l, [])
            out += struct.pack("<i", len(pts))
            for p in pts:
                out += struct.pack("<ddd", *p)
    open(path, "wb").write(out)


def fmt(value, decimals):
    from decimal import Decimal, ROUND_HALF_EVEN
    q = Decimal(1).scaleb(-decimals)
    return str(Decimal(value).quantize(q, rounding=ROUND_HALF_EVEN))


def cell(mm, decimals, scale=1):
    # A value never measured (1e12 mm, stored as 1e15 in the main lists)
    # reads "--", as on the screen and paper.
    return "--" if abs(mm) >= 1e12 else fmt(mm * scale, decimals)


def expected_table(cycles, side):
    rows = []
    count = max(len(c[0]) for c in cycles)
    for r in range(count):
        row = [f"{r}."]
        for i, lists in enumerate(cycles):
            if i:
                row += ["", ""][:1]
            main = lists[0]
            vals = lists[side] if side < len(lists) else []
            if r < len(main) and r < len(vals):
                xa, xr = vals[r][1], vals[r][2]
                if side == 0:
                    xa, xr = xa / 1000, xr / 1000
                row += [cell(main[r][0], 4), cell(xa, 1, 1000), cell(xr, 1, 1000)]
            else:
                row += ["--", "--", "--"]
        rows.append(row)
    return rows


def cmd_export(txt, dt2, three=False):
    raw = open(txt, "rb").read()
    problems = []
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("a line not ended by CR LF")
    text = raw.decode("cp1250")
    table = list(csv.reader(io.StringIO(text, newline=""), delimiter="\t"))
    _, header, cycles = read_file(dt2)
    # Header lines: "<key text>: <value>".
    values = [row[0].split(": ", 1)[1] if row and ": " in row[0] else None for row in table[:11]]
    want = [header[k] for k in ("machine", "serial", "operator", "firm", "date", "axis", "air", "material",
                                "humidity", "pressure", "reference")]
    if values != want:
        problems.append(f"header {values!r} != {want!r}")
    notes = [n for n in header["notes"] if n]
    if [r[0] for r in table[12:12 + len(notes)]] != notes:
        problems.append("notes differ")
    pos = 12 + len(notes)
    if table[pos] != []:
        problems.append("no empty line after the notes")
    pos += 1
    sides = [0, 1, 2] if three else [0]
    for n, side in enumerate(sides):
        if n:
            if table[pos] != []:
                problems.append(f"no empty line before table {side}")
            pos += 1
        title, cyc, cols = table[pos], table[pos + 1], table[pos + 2]
        if len(title) != 2 or title[1] != "":
            problems.append(f"title line {title!r}")
        want_cyc = [cyc[0]]
        for i in range(len(cycles)):
            if i:
                want_cyc += [""]
            want_cyc += [str(i + 1), "", ""]
        if cyc != want_cyc:
            problems.append(f"cycle line {cyc!r} != {want_cyc!r}")
        if len(cols) != 1 + 3 * len(cycles) + (len(cycles) - 1):
            problems.append(f"column line {cols!r}")
        pos += 3
        want_rows = expected_table(cycles, side)
        got_rows = table[pos:pos + len(want_rows)]
        for r, (g, w) in enumerate(zip(got_rows, want_rows)):
            if g != w:
                problems.append(f"table {side} row {r}: {g!r} != {w!r}")
        if len(got_rows) != len(want_rows):
            problems.append(f"table {side}: {len(got_rows)} rows, {len(want_rows)} wanted")
        pos += len(want_rows)
    if pos != len(table):
        problems.append(f"{len(table) - pos} lines left over")
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    if sys.argv[1] == "read":
        cmd_read(sys.argv[2])
    elif sys.argv[1] == "write":
        cmd_write(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "export":
        cmd_export(sys.argv[2], sys.argv[3], len(sys.argv) > 4)
