#!/usr/bin/python3
"""CRC-8 of the head link computed by crcmod (Debian's python3-crcmod).

Reads one byte string per line as hex digits (an empty line is the empty
string) and prints its CRC as two upper-case hex digits on a line of its own.
Polynomial 0x31 (0x131 with the top bit), start value 0xFF, not reflected,
no final XOR.
"""
import sys

import crcmod

crc8 = crcmod.mkCrcFun(0x131, initCrc=0xFF, rev=False, xorOut=0)

for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    sys.stdout.write("%02X\n" % crc8(data))
