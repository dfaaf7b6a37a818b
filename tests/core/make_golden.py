#!/usr/bin/python3
"""Writes reference measurement files with the struct module, from the file
format alone (field offsets and sizes as documented for the format), for the
measurement file tests.

Usage: make_golden.py OUTPUT_FOLDER

The values here are repeated in test_measurement_file.cpp; change both.
"""
import os
import struct
import sys

SIGNATURE = "MACHINE_DATA_NEW_VERSION"
NO_VALUE = 1e12


def short_string(text, max_len, encoding="cp1250", fill=0, length=None):
    """A length byte, the characters and fill bytes up to max_len + 1.

    length overrides the stored length byte (for damaged fields)."""
    raw = text.encode(encoding)
    assert len(raw) <= max_len, text
    n = len(raw) if length is None else length
    return bytes([n]) + raw + bytes([fill]) * (max_len - len(raw))


# The texts of the current header, the Polish letters as CP1250 bytes.
HEADER_TEXTS = dict(
    machine="Frezarka FV-580 Łódź",
    serial="SN-2024/0042",
    operator="Jan Kowalski-Żółć",
    firm="Zakład Mechaniczny Śląsk",
    date="2024/03/15 14:05:09",
    axis="X",
    air="20.15 °C",
    material="19.87 °C",
    humidity="45%",
    pressure="1013.2 hPa",
    reference="20.00 °C",
    notes=["Pomiar po wymianie śruby", "", "Linia 3", "", "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"],
)


def header(variant, t=HEADER_TEXTS, fill=0):
    """The 1187-byte header; fill is written to every spare and reserved byte."""
    def ss(text, max_len):
        return short_string(text, max_len, fill=fill)
    h = bytearray()
    h += ss(SIGNATURE, 24)                    # 0
    h += bytes([fill]) * 66                   # 25 reserved
    h += ss(variant, 9)                       # 91
    h += ss(t["machine"], 100)                # 101
    h += ss(t["serial"], 100)                 # 202
    h += ss(t["operator"], 100)               # 303
    h += ss(t["firm"], 100)                   # 404
    h += ss(t["date"], 50)                    # 505
    h += ss(t["axis"], 20)                    # 556
    h += ss(t["air"], 20)                     # 577
    h += ss(t["material"], 20)                # 598
    h += ss(t["humidity"], 20)                # 619
    h += ss(t["pressure"], 20)                # 640
    h += ss(t["reference"], 20)               # 661
    for note in t["notes"]:                   # 682 + 101 i
        h += ss(note, 100)
    assert len(h) == 1187
    offsets = {0: SIGNATURE, 91: variant, 101: t["machine"], 202: t["serial"], 303: t["operator"],
               404: t["firm"], 505: t["date"], 556: t["axis"], 577: t["air"], 598: t["material"],
               619: t["humidity"], 640: t["pressure"], 661: t["reference"]}
    offsets.update({682 + 101 * i: n for i, n in enumerate(t["notes"])})
    for off, text in offsets.items():
        raw = text.encode("cp1250")
        assert h[off] == len(raw) and h[off + 1:off + 1 + len(raw)] == raw, off
    return bytes(h)


# Every text at its field's maximum length.
MAX_TEXTS = dict(
    machine="M" * 99 + "Ż",
    serial="S" * 100,
    operator="O" * 100,
    firm="F" * 100,
    date="D" * 50,
    axis="A" * 20,
    air="T" * 20,
    material="U" * 20,
    humidity="H" * 20,
    pressure="P" * 20,
    reference="R" * 20,
    notes=[str(i) * 100 for i in range(5)],
)


OLD_TEXTS = dict(
    machine="Tokarka TUR-50 nr 17",  # fills its 20-character slot
    serial="123/88",
    operator="Nowak",
    firm="FUM Wołomin",
    date="12.05.1999 10:30",
    axis="X",
    air="20.1 C",
    material="19.9 C",
    humidity="55%",
    pressure="1010 hPa",
    reference="20 C",
    notes=["Stary plik", "", "", "", "Koniec"],
)


def old_header(t=OLD_TEXTS, axis_length=None):
    """The 646-byte header of the older files; axis_length overrides the
    stored length byte of the axis text."""
    h = bytearray()
    h += short_string(t["machine"], 20)       # 0
    h += short_string(t["serial"], 20)        # 21
    h += short_string(t["operator"], 20)      # 42
    h += short_string(t["firm"], 20)          # 63
    h += short_string(t["date"], 17)          # 84
    h += short_string(t["axis"], 3, length=axis_length)  # 102
    h += short_string(t["air"], 7)            # 106
    h += short_string(t["material"], 7)       # 114
    h += short_string(t["humidity"], 4)       # 122
    h += short_string(t["pressure"], 8)       # 127
    h += short_string(t["reference"], 4)      # 136
    for note in t["notes"]:                   # 141 + 101 i
        h += short_string(note, 100)
    assert len(h) == 646
    return bytes(h)


def punkt_stream(points):
    out = struct.pack("<i", len(points))
    for p in points:
        out += struct.pack("<3d", *p)
    return out


def cykl_stream(cycles, three_axis):
    out = struct.pack("<i", len(cycles))
    for c in cycles:
        out += punkt_stream(c[0])
        if three_axis:
            out += punkt_stream(c[1]) + punkt_stream(c[2])
    return out


def vel_stream(values):
    return struct.pack("<i", len(values)) + b"".join(struct.pack("<d", v) for v in values)


# Point data, each a formula the C++ test evaluates the same way.
def three_axis_cycles():
    cycles = []
    for c in range(2):
        main = [(10.0 * i, 0.001 * (i + 1) * (c + 1), -0.0005 * i) for i in range(3)]
        side_x = [(10.0 * i, 0.002 * (i + 1), 0.25 * c) for i in range(3)]
        side_y = [(10.0 * i, -0.003 * (i + 1), NO_VALUE) for i in range(3)]
        cycles.append((main, side_x, side_y))
    return cycles


def one_axis_cycles():
    return [([(25.0 * i, 0.0125 * c - 0.001 * i, 0.0375 * c + 0.002 * i) for i in range(4)], [], [])
            for c in range(3)]


def straightness_points():
    pts = [(100.0 * i, 0.0001 * i * i, -0.0002 * i) for i in range(5)]
    pts[2] = (200.0, NO_VALUE, NO_VALUE)
    return pts


def velocity_values(n=7):
    return [0.5 * i + 0.125 for i in range(n)]


def old_points():
    return [(1.5, 2.5, 3.5), (-4.25, 5.75, NO_VALUE)]


def flatness_cycles():
    # 3 horizontal and 5 vertical lines, each a point list.
    return [([(50.0 * i, 0.001 * (k + i), 0.0) for i in range(k % 3 + 1)], [], []) for k in range(8)]


TRAILER = "methode: 0; axis number (h/v): 3 / 5"
TRAILER_TYPE = "methode: 2; axis number (h/v): 4 / 6; meas_type: 1"
# A trailer longer than the 100 characters a reader takes.
LONG_TRAILER = "".join(chr(ord("a") + i % 26) for i in range(150))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    # Current layouts (what our writer must reproduce byte for byte).
    write("cycles_3axis.dat", header("1") + cykl_stream(three_axis_cycles(), True))
    write("cycles_1axis_trailer.dat",
          header("0") + cykl_stream(one_axis_cycles(), False) + short_string(TRAILER, 255))
    write("points.dat", header("3") + punkt_stream(straightness_points()))
    write("velocity.dat", header("0") + vel_stream(velocity_values()))
    write("points_max_texts.dat", header("4", MAX_TEXTS) + punkt_stream(straightness_points()))

    # Read-only variations of the current layouts.
    write("cycles_1axis.dat", header("0") + cykl_stream(one_axis_cycles(), False))
    write("cycles_trailer_type.dat",
          header("0") + cykl_stream(one_axis_cycles(), False) + short_string(TRAILER_TYPE, 255, fill=0x5A))
    write("cycles_long_trailer.dat",
          header("0") + cykl_stream(one_axis_cycles(), False) + short_string(LONG_TRAILER, 255))
    # Fewer than 101 bytes after the stream: no trailer.
    write("cycles_short_tail.dat",
          header("0") + cykl_stream(one_axis_cycles(), False) + short_string(TRAILER, 255)[:100])
    write("rotary_11.dat", header("11") + cykl_stream(one_axis_cycles(), False))
    write("points_garbage_spare.dat", header("3", fill=0xA5) + punkt_stream(straightness_points()))
    write("points_negative_count.dat", header("3") + struct.pack("<i", -5))

    # Old layouts.
    old_pts = old_header() + punkt_stream(old_points()) + b"\0\0"
    assert len(old_pts) == 700
    write("old_points.dat", old_pts)
    write("old_cycles.dat", old_header() + cykl_stream(one_axis_cycles(), False))
    write("old_velocity.dat", old_header() + vel_stream(velocity_values()))
    # Longer than the current header: read as old because the signature is missing.
    write("old_velocity_long.dat", old_header() + vel_stream(velocity_values(100)))
    write("old_flatness.dat",
          old_header() + struct.pack("<Bii", 1, 3, 5) + cykl_stream(flatness_cycles(), False))
    write("old_flatness_method200.dat",
          old_header() + struct.pack("<Bii", 200, 0, -1) + cykl_stream([], False))
    # An axis length byte beyond its 3-character slot.
    write("old_points_long_axis.dat", old_header(axis_length=12) + punkt_stream(old_points()))

    # Files that must read as false.
    write("header_only.dat", header("0"))
    write("old_header_only.dat", old_header())
    write("short_600.dat", old_header()[:600])
    full = header("3") + punkt_stream(straightness_points())
    write("points_truncated.dat", full[:1187 + 4 + 24 * 2 + 5])
    cyc = header("1") + cykl_stream(three_axis_cycles(), True)
    write("cycles_truncated.dat", cyc[:-8])
    vel = header("0") + vel_stream(velocity_values())
    write("velocity_truncated.dat", vel[:-1])
    old_flat = old_header() + struct.pack("<Bii", 1, 3, 5) + cykl_stream(flatness_cycles(), False)
    write("old_flatness_truncated.dat", old_flat[:646 + 1 + 4 + 2])
    # Counts far beyond the file: must fail without a huge allocation.
    write("points_huge_count.dat", header("3") + struct.pack("<i", 0x7FFFFFFF) + b"\0" * 24)
    write("cycles_huge_count.dat", header("0") + struct.pack("<ii", 0x7FFFFFFF, 0))
    write("velocity_huge_count.dat", header("0") + struct.pack("<i", 0x20000000) + b"\0" * 8)


if __name__ == "__main__":
    main()
