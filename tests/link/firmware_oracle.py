#!/usr/bin/python3
"""What a firmware image holds, told by tools independent of the program.

usage: firmware_oracle.py IMAGE FORMAT     (FORMAT: Intel or Tektronix_Extended)

srec_cat converts the image to Intel HEX, the intelhex library reads that
and prints one line per contiguous segment: "segment START HEXBYTES" (START
in hex). srec_info reads the image itself and gives its data ranges:
"range START END" (END inclusive, hex).
"""
import io
import re
import subprocess
import sys

from intelhex import IntelHex


def main():
    image, fmt = sys.argv[1], sys.argv[2]
    intel = subprocess.run(["srec_cat", image, "-" + fmt, "-o", "-", "-Intel"],
                           check=True, capture_output=True, text=True).stdout
    ih = IntelHex(io.StringIO(intel))
    for start, end in ih.segments():
        data = bytes(ih.tobinarray(start=start, end=end - 1))
        print("segment %X %s" % (start, data.hex().upper()))
    info = subprocess.run(["srec_info", image, "-" + fmt],
                          check=True, capture_output=True, text=True).stdout
    in_data = False
    for line in info.splitlines():
        if line.startswith("Data:"):
            in_data = True
            line = line[5:]
        elif not line.startswith(" "):
            in_data = False
        if in_data:
            m = re.match(r"\s*([0-9A-Fa-f]+)\s*-\s*([0-9A-Fa-f]+)", line)
            if m:
                print("range %X %X" % (int(m.group(1), 16), int(m.group(2), 16)))


if __name__ == "__main__":
    main()
