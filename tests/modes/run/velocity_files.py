#!/usr/bin/python3
"""Velocity files as the page's description lays them out, written without the program.

golden OUT       the text export of a 51-sample run (see GOLDEN_* below), cp1250, CR LF
read FILE        a ".dt3": the 1187-byte header, an Int32 count, one Double per sample;
                 prints the machine name, then each value (repr), one a line
write FILE V...  a ".dt3" with the signature, machine name "Wiertarka" and the values
"""
import struct
import sys

HEADER_SIZE = 1187
SIGNATURE = b"MACHINE_DATA_NEW_VERSION"
# Header fields after the signature (25) and the reserved bytes (66): wariant
# 9, machine 100, serial 100, operator 100, firm 100, date 50, axis 20, air 20,
# material 20, humidity 20, pressure 20, reference 20, five notes of 100.
FIELDS = [("Wariant", 9), ("TypMaszyny", 100), ("NumerSeryjny", 100), ("Operator", 100), ("Firma", 100),
          ("DataPomiaru", 50), ("Os", 20), ("TemperaturaPowietrza", 20), ("TemperaturaMaterialu", 20),
          ("Wilgotnosc", 20), ("Cisnienie", 20), ("TemperaturaOdniesienia", 20)] + [("Informacje%d" % i, 100)
                                                                                  for i in range(5)]

GOLDEN_HEADER = ["Frezarka \u0141\u00f3d\u017a", "SN-7", "Kowalski", "Zak\u0142ad", "2026-12-13", "X",
                 "20.1", "20.4", "45", "1013.2", "20.0"]
GOLDEN_NOTES = ["pierwsza", "", "trzecia", "", ""]
HEADER_KEYS = ["InfoNazwMasz", "InfoNrSer", "InfoOper", "InfoFirm", "InfoDataPom", "InfoOs", "InfoTempPow",
               "InfoTempMat", "InfoWilg", "InfoCis", "InfoTempRef"]


def golden_sample(i):
    """Sample i of the golden run in mm/s."""
    return 12.5 + 0.125 * i - (i % 3) * 0.0005


def golden(out):
    lines = [k + ": " + v for k, v in zip(HEADER_KEYS, GOLDEN_HEADER)]
    lines.append("InfoUwag: ")
    lines += [n for n in GOLDEN_NOTES if n]
    lines.append("InfoNr\tInfoCzas [s]\tInfoPred [mm/s]")
    for i in range(51):
        lines.append("%d.\t%.2f\t%.3f" % (i, i / 25, golden_sample(i)))
    with open(out, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))


def header_offsets():
    pos = 25 + 66
    offsets = {}
    for name, size in FIELDS:
        offsets[name] = (pos, size)
        pos += size + 1
    return offsets


def read(path):
    data = open(path, "rb").read()
    assert data[0] == 24 and data[1:25] == SIGNATURE, "no signature"
    pos, _ = header_offsets()["TypMaszyny"]
    print(data[pos + 1:pos + 1 + data[pos]].decode("cp1250"))
    (count,) = struct.unpack_from("<i", data, HEADER_SIZE)
    assert len(data) == HEADER_SIZE + 4 + 8 * count, "length %d for %d samples" % (len(data), count)
    for (v,) in struct.iter_unpack("<d", data[HEADER_SIZE + 4:]):
        print(repr(v))


def write(path, values):
    header = bytearray(HEADER_SIZE)
    header[0] = 24
    header[1:25] = SIGNATURE
    pos, _ = header_offsets()["TypMaszyny"]
    name = "Wiertarka".encode("cp1250")
    header[pos] = len(name)
    header[pos + 1:pos + 1 + len(name)] = name
    with open(path, "wb") as f:
        f.write(bytes(header) + struct.pack("<i", len(values)) + b"".join(struct.pack("<d", v) for v in values))


if __name__ == "__main__":
    if sys.argv[1] == "golden":
        golden(sys.argv[2])
    elif sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], [float(v) for v in sys.argv[3:]])
    else:
        sys.exit("unknown command")
