"""CRC-8 of the head link (poly 0x31, MSB first, init 0xFF, no final XOR) by
crcmod, as an oracle: one CRC in hex per argument (a frame's bytes in hex)."""
import sys

import crcmod

crc8 = crcmod.mkCrcFun(0x131, initCrc=0xFF, rev=False, xorOut=0)
for arg in sys.argv[1:]:
    print("%02X" % crc8(bytes.fromhex(arg)))
