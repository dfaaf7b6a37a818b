#!/usr/bin/python3
"""Reads the bytes a head received (hex text, whitespace ignored) as 8-byte
command frames and prints one line per frame: group (hex), command, first
and second parameter (decimal), e.g. "B0 50 0 1".

Frame: 0xAA, group, command, p1 high, p1 low, p2 high, p2 low, CRC-8 over
the seven bytes before it (polynomial 0x31, MSB first, start 0xFF, no final
XOR). Bytes that begin no valid frame are reported as "skip XX" lines."""
import sys


def crc8(data):
    crc = 0xFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x31) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def frames(data):
    i = 0
    while i < len(data):
        f = data[i:i + 8]
        if len(f) == 8 and f[0] == 0xAA and crc8(f[:7]) == f[7]:
            yield "%02X %d %d %d" % (f[1], f[2], f[3] << 8 | f[4], f[5] << 8 | f[6])
            i += 8
        else:
            yield "skip %02X" % data[i]
            i += 1


def main():
    text = open(sys.argv[1]).read() if len(sys.argv) > 1 else sys.stdin.read()
    data = bytes.fromhex("".join(text.split()))
    for line in frames(data):
        print(line)


if __name__ == "__main__":
    main()
