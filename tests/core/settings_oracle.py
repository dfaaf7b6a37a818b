#!/usr/bin/python3
"""Independent reader and checker of the settings file.

The file is parsed with configparser.RawConfigParser (strict=False, no
interpolation), keys kept in their spelling. The key table below is written
out afresh from the file format's description, not taken from the C++ table,
so a mistyped key, default, range or scale in either shows up.

Usage:
  settings_oracle.py dump FILE            one line per key: section, key, value
                                          separated by \\x1f, in file order
  settings_oracle.py make CASE FILE       write an input file for CASE
  settings_oracle.py check CASE FILE      compare FILE (saved by the program
                                          after reading the input of CASE) with
                                          what CASE must give; prints one line
                                          per difference and "OK n" at the end
CASE: defaults (no input file), low, high, bad, valid.
"""
import configparser
import sys

OPT = "Options"
PTS = "Point_Parameter"
DIR = "Directory"
SRV = "Service Parameter"

# (section, key, kind, default, min, max); kind: int (clamped), scaled
# (clamped in stored form), bool, str, plain (no clamp), round (written 0,
# never read). Defaults and ranges in the stored form.
TABLE = [
    (OPT, "Type_Connection", "int", 0, 0, 3),
    (OPT, "Device_Name", "str", "", None, None),
    (OPT, "COM_Connection", "str", "", None, None),
    (OPT, "BT_Connection", "str", "Microsoft", None, None),
    (OPT, "BT_Name", "str", "QMX50", None, None),
    (OPT, "DHCP", "bool", 0, None, None),
    (OPT, "Optics_Resolution", "int", 0, 0, 1),
    (OPT, "Optics_Type", "int", 0, 0, 1),
    (OPT, "Extended precision", "bool", 0, None, None),
    (OPT, "Measurement_3d_type", "int", 0, 0, 2),
    (OPT, "Positioning_Method", "int", 0, 0, 3),
    (OPT, "Straightness_Method", "int", 0, 0, 3),
    (OPT, "Flatness_Method", "int", 0, 0, 1),
    (OPT, "Straightness_Period", "int", 2, 2, 20),
    (OPT, "Display_Auto_Resolution", "bool", 1, None, None),
    (OPT, "Display_Height", "int", 600, 480, 3000),
    (OPT, "Display_Width", "int", 800, 640, 4000),
    (OPT, "Language", "str", "en", None, None),
    (OPT, "Measurement_Type", "int", 0, 0, 4),
    (OPT, "Measurement_Axis", "int", 0, 0, 2),
    (OPT, "Distance_Unit", "int", 0, 0, 7),
    (OPT, "Velocity_Unit", "int", 0, 0, 5),
    (OPT, "Angle_Unit", "int", 0, 0, 2),
    (OPT, "Wollaston_Unit", "int", 1, 0, 7),
    (OPT, "Temperature_Unit", "int", 0, 0, 1),
    (OPT, "Pressure_Unit", "int", 0, 0, 2),
    (OPT, "Sciezka_Do_Logo", "str", "", None, None),
    (OPT, "Humidity", "int", 50, 5, 95),
    (OPT, "Humidity_CheckBox", "bool", 1, None, None),
    (OPT, "Pressure", "scaled", 10132, 8000, 11000),
    (OPT, "Pressure_CheckBox", "bool", 1, None, None),
    (OPT, "Temperature_Ref", "scaled", 2000, 0, 5500),
    (OPT, "Temperature_Air", "scaled", 2000, 0, 5500),
    (OPT, "Temperature_Mat", "scaled", 2000, 0, 5500),
    (OPT, "Air_Temperature_CheckBox", "bool", 1, None, None),
    (OPT, "Mat_Temperature_CheckBox", "bool", 1, None, None),
    (OPT, "Distance_Start_Point", "scaled", 0, -50000000000, 50000000000),
    (OPT, "Display_Value_Sign", "bool", 1, None, None),
    (OPT, "Material_Expansion_Coefficient", "int", 3, 0, 4),
    (OPT, "Material_Expansion_Coefficient_User", "scaled", 117, 1, 10000),
    (OPT, "Positioning_Extended_Report", "bool", 0, None, None),
    (OPT, "Positioning_Straighness", "bool", 0, None, None),
    (OPT, "Positioning_One_Way_Measurement", "bool", 0, None, None),
    (OPT, "Positioning_Cycles_Number", "int", 3, 1, 255),
    (OPT, "Rotary_Extended_Report", "bool", 0, None, None),
    (OPT, "Rotary_Straighness", "bool", 0, None, None),
    (OPT, "Rotary_One_Way_Measurement", "bool", 0, None, None),
    (OPT, "Rotary_Cycles_Number", "int", 3, 1, 255),
    (OPT, "Straightness_Statistics_Type", "int", 0, 0, 2),
    (OPT, "Prosto_click", "int", 0, 0, 2),
    (OPT, "Flatness_Horizontal_Axis", "int", 3, 3, 8),
    (OPT, "Flatness_Vertical_Axis", "int", 3, 3, 8),
    (OPT, "FFT_Continous_Samples_Number", "int", 10, 9, 11),
    (OPT, "FFT_Single_Samples_Number", "int", 12, 9, 14),
    (OPT, "Dynamic_SampleRate", "int", 4, 0, 20),
    (OPT, "Positioning_Norm_number", "int", 0, 0, 9),  # ten standards
    (OPT, "Base_Lenght", "scaled", 100000, 10000, 500000),
    (OPT, "Wollaston_coeff", "scaled", 3100, 500, 20000),  # read as "Wollaston_Coeff"
    (OPT, "Angular_Optics_Coeff", "scaled", 5080, 500, 100000),
    (OPT, "Ethalon_Error", "scaled", 0, -1200, 1200),
    (OPT, "Displayed_Button", "int", 0, 0, 6),
    (OPT, "Operator_name", "str", "", None, None),
    (OPT, "Firm_name", "str", "", None, None),
    (OPT, "Alfa_coeff", "scaled", 100, 0, 10000),
    (OPT, "Stop_Every_Cycle", "bool", 0, None, None),
    (OPT, "Target_Position_Correction", "bool", 0, None, None),
    (OPT, "Auto_Sign", "bool", 1, None, None),
    (OPT, "Delete_Foray", "bool", 0, None, None),
    (OPT, "Point_Capture", "int", 0, 0, 2),
    (OPT, "Target_Points_Automatic", "bool", 1, None, None),
    (OPT, "Show_Pictogram", "bool", 0, None, None),
    (OPT, "Show_Error_Table", "bool", 1, None, None),
    (OPT, "Show_Value_Table", "bool", 1, None, None),
    (OPT, "Show_All_Cycles", "bool", 1, None, None),
    (OPT, "Show_Averange_Speed", "bool", 1, None, None),
    (OPT, "Show_Time_Plot", "bool", 1, None, None),
    (OPT, "Show_Cursor_Position", "bool", 1, None, None),
    (OPT, "Show_Positioning_Distance", "bool", 0, None, None),
    (OPT, "Show_Positioning_Raport_Distance", "bool", 0, None, None),
    (OPT, "Show_Velocity_Time", "bool", 0, None, None),
    (OPT, "Show_Straigtness_Vertical_Distance", "bool", 0, None, None),
    (OPT, "Show_Straigtness_Horizontal_Distance", "bool", 0, None, None),
    (OPT, "Show_FFT_Time", "bool", 0, None, None),
    (PTS, "Positioning_Point_Distance", "scaled", 1000000, 10, 10000000),
    (PTS, "Positioning_Point_Vibration", "scaled", 20000, 5, 10000000),
    (PTS, "Positioning_Point_Check_Number", "int", 10, 5, 50),
    (PTS, "Positioning_Point_Error_Window", "scaled", 800, 0, 10000),
    (PTS, "Positioning_Point_Round", "round", 0, None, None),
    (PTS, "Rotary_Point_Distance", "plain", 600, None, None),
    (PTS, "Rotary_Point_Vibration", "plain", 5, None, None),
    (PTS, "Rotary_Point_Check_Number", "int", 20, 5, 50),
    (PTS, "Rotary_Point_Error_Window", "plain", 1800, None, None),
    (PTS, "Straightness_Point_Distance", "scaled", 100, 10, 10000),
    (PTS, "Straightness_Point_Vibration", "scaled", 20, 20, 10000),
    (PTS, "Straightness_Point_Check_Number", "int", 10, 5, 50),
] + [
    (DIR, "Directory_" + m, "str", "", None, None)
    for m in ("Positioning", "Velocity", "Straighness", "Flatness", "MPS", "FFT",
              "Dynamic", "Rotary", "Positioning_Points", "Positioning_Recording")
] + [
    (SRV, "Meteo_Averange_CheckBox", "bool", 1, None, None),
    (SRV, "Meteo_Averange", "int", 40, 0, 50),
    (SRV, "Motion_Detection", "int", 40, 10, 200),
    (SRV, "XY_Averange", "int", 16, 1, 256),
    (SRV, "Distance_Filter", "bool", 1, None, None),
    (SRV, "Velocity_Filter", "bool", 0, None, None),
    (SRV, "Signal_Level_Ignore", "bool", 0, None, None),
    (SRV, "Overspeed_Flag_Ignore", "bool", 0, None, None),
    (SRV, "AutoStart", "bool", 0, None, None),
] + [(SRV, "Filtr" + f, "bool", 1, None, None) for f in ("Wyslane", "Odebrane", "ADC", "DSP", "SYS")] \
  + [(SRV, "Filtr" + f, "bool", 0, None, None) for f in ("CRC", "Dane", "Powitanie")]

# Written from the link in use, not from what was read: with no link in use
# "Type_Connection" keeps the value the file had, the device details are
# written empty unless a Bluetooth link is in use, "AutoStart" is the choice
# of this run (off), "Positioning_Point_Round" is always 0.
LINK_DETAILS = {"COM_Connection", "BT_Connection", "BT_Name"}
HEADER_TEXTS = {"Operator_name", "Firm_name"}  # cut to 100 characters

LONG_NAME = "Ż" + "x" * 118 + "ą"  # 120 characters


def parser():
    p = configparser.RawConfigParser(strict=False, interpolation=None)
    p.optionxform = str  # keep the spelling of keys
    return p


def read(path):
    p = parser()
    with open(path, encoding="utf-8-sig") as f:
        p.read_file(f)
    return p


def dump(path):
    p = read(path)
    out = []
    for s in p.sections():
        for k, v in p.items(s):
            out.append("%s\x1f%s\x1f%s" % (s, k, v.replace("\n", "\\n")))
    sys.stdout.write("".join(line + "\n" for line in out))


def input_value(case, sec, key, kind, d, lo, hi):
    """The text a CASE's input file holds for a key, or None for no line."""
    if case == "low":
        if kind in ("int", "scaled"):
            return str(lo - 1)
        if kind == "plain":
            return "-7"
        if kind == "bool":
            return "0"
        return "low text"
    if case == "high":
        if kind in ("int", "scaled"):
            return str(hi + 1)
        if kind == "plain":
            return "4000000000"  # beyond 32 bits; read without a clamp
        if kind == "bool":
            return "5"  # any non-zero integer is true
        return LONG_NAME if key in HEADER_TEXTS else "C:\\Pomiary\\wyniki ; 100%"
    if case == "bad":
        if kind in ("int", "scaled", "plain", "bool"):
            return "1.5e3x"
        return None  # strings: a missing key gives the default
    if case == "valid":
        # Inside the range, not the default.
        if kind in ("int", "scaled"):
            return str(hi if d != hi else lo)
        if kind == "plain":
            return str(d + 11)
        if kind == "bool":
            return "0" if d else "1"
        return "Łódź %(x)s " + key
    raise SystemExit("unknown case " + case)


def expected(case, sec, key, kind, d, lo, hi):
    """What the program must write back after reading CASE's input."""
    if key == "Type_Connection":
        v = input_value(case, sec, key, kind, d, lo, hi) if case != "defaults" else None
        return v  # None: the key must be absent
    if key in LINK_DETAILS or (key == "AutoStart"):
        return "" if key in LINK_DETAILS else "0"
    if kind == "round":
        return "0"
    if case == "defaults":
        return str(d)
    v = input_value(case, sec, key, kind, d, lo, hi)
    if v is None:
        return str(d)
    if kind in ("int", "scaled"):
        try:
            n = int(v)
        except ValueError:
            return str(d)
        return str(min(max(n, lo), hi))
    if kind == "plain":
        try:
            return str(int(v))
        except ValueError:
            return str(d)
    if kind == "bool":
        try:
            return "1" if int(v) != 0 else "0"
        except ValueError:
            return str(d)
    if key in HEADER_TEXTS:
        return v[:100]
    return v


def make(case, path):
    p = parser()
    for sec, key, kind, d, lo, hi in TABLE:
        if kind == "round":
            continue
        v = input_value(case, sec, key, kind, d, lo, hi)
        if v is None:
            continue
        if not p.has_section(sec):
            p.add_section(sec)
        # Other spellings of the keys: their names ignore case.
        p.set(sec, key.upper() if key == "Wollaston_coeff" else key.lower() if case == "valid" else key, v)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        p.write(f)  # "key = value" lines


def check(case, path):
    p = read(path)
    problems = []
    order = {}
    for sec, key, kind, d, lo, hi in TABLE:
        want = expected(case, sec, key, kind, d, lo, hi)
        have = None
        if p.has_section(sec):
            for k, v in p.items(sec):
                if k.lower() == key.lower():
                    have = v
                    # A new file is written with the table's spellings.
                    if case == "defaults" and k != key:
                        problems.append("%s/%s: written as %r" % (sec, key, k))
                    break
        if want is None and have is not None:
            problems.append("%s/%s: %r written, expected no key" % (sec, key, have))
        elif want is not None and have != want:
            problems.append("%s/%s: %r, expected %r" % (sec, key, have, want))
        order.setdefault(sec, []).append(key.lower())
    # A new file lists the keys in the table's order (an existing file keeps
    # its own order; added keys go to the end of their section).
    for sec, keys in order.items() if case == "defaults" else ():
        if not p.has_section(sec):
            problems.append("section %s missing" % sec)
            continue
        written = [k.lower() for k in p.options(sec)]
        pos = [written.index(k) for k in keys if k in written]
        if pos != sorted(pos):
            problems.append("section %s: keys out of order" % sec)
    for line in problems:
        print(line)
    print("OK %d" % len(TABLE) if not problems else "FAILED %d" % len(problems))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
