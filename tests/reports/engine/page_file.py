#!/usr/bin/python3
"""Page files (".BRP") read and written with struct alone, from the format's
description, to check the program's page store from outside.

  page_file.py dump FILE                 header fields and the record chain, one per line
  page_file.py pages FILE DIR N...       walks to pages N... in that order, writes DIR/page<N>.emf
  page_file.py write OUT LAYOUT [-c] EMF...  a page file of the EMF files (LAYOUT 120, 124, 96, 128;
                                         -c codes the pages, 120 only)
  page_file.py code HEX                  the coder's output for the bytes, in hex
  page_file.py expand HEX N              N bytes decoded from the coded hex
"""
import struct
import sys

# ---- the coder: an adaptive prefix code on a splay tree --------------------


class Coder:
    def __init__(self):
        # Node 0 is the root, 0..255 internal, 256 + b the leaf of byte b.
        self.up = [0] * 513
        for i in range(1, 513):
            self.up[i] = (i - 1) // 2
        self.left = [2 * i + 1 for i in range(256)]
        self.right = [2 * i + 2 for i in range(256)]

    def splay(self, b):
        a = b + 256
        while True:
            c = self.up[a]
            if c != 0:
                d = self.up[c]
                b2 = self.left[d]
                if c == b2:
                    b2 = self.right[d]
                    self.right[d] = a
                else:
                    self.left[d] = a
                if self.left[c] == a:
                    self.left[c] = b2
                else:
                    self.right[c] = b2
                self.up[a] = d
                self.up[b2] = c
                a = d
            else:
                a = c
            if a == 0:
                break

    def code_bits(self, b):
        bits = []
        x = b + 256
        while x != 0:
            p = self.up[x]
            bits.append(1 if self.right[p] == x else 0)
            x = p
        bits.reverse()
        return bits


def compress(data):
    c = Coder()
    out = bytearray()
    cur = 0
    idx = 0
    for b in data:
        for bit in c.code_bits(b):
            if bit:
                cur |= 1 << idx
            idx += 1
            if idx == 8:
                out.append(cur)
                cur = 0
                idx = 0
        c.splay(b)
    if idx:
        out.append(cur)
    return bytes(out)


def expand(coded, n):
    c = Coder()
    out = bytearray()
    pos = 0
    idx = 8
    cur = 0
    for _ in range(n):
        node = 0
        while node < 256:
            if idx == 8:
                if pos >= len(coded):
                    raise ValueError("coded data ends early")
                cur = coded[pos]
                pos += 1
                idx = 0
            bit = (cur >> idx) & 1
            idx += 1
            node = c.right[node] if bit else c.left[node]
        if node == 512:
            raise ValueError("no byte has this code")
        out.append(node - 256)
        c.splay(node - 256)
    return bytes(out)


# ---- reading -----------------------------------------------------------------


def header_length(data):
    """The probe: the first record's metafile signature behind 124, 120, 96, 128."""
    for length in (124, 120, 96, 128):
        if data[length + 49:length + 52] == b"EMF":
            return length, True
    for p in range(0, min(len(data) - 4, 1001) + 1):
        if data[p:p + 3] == b"EMF":
            return p - 49, True
    return 128, False


def read_header(data):
    length, found = header_length(data)
    coded = False
    if not found and data[0:4] == struct.pack("<HH", 3, 50):
        # A header-only file or coded pages: this writer's 120-byte header.
        length = 120
        coded = data[18] != 0
    if length == 124:
        (count,) = struct.unpack_from("<i", data, 8)
        flag = data[21]
    else:
        (count,) = struct.unpack_from("<i", data, 5)
        flag = data[18]
    return {"length": length, "count": count, "coded": coded, "flag": flag}


class Reader:
    def __init__(self, data):
        self.data = data
        h = read_header(data)
        self.length, self.count, self.coded = h["length"], h["count"], h["coded"]
        self.pos = len(data)

    def i32(self, at):
        return struct.unpack_from("<i", self.data, at)[0]

    def seek_to_page(self, n):
        """The chain walk: page 1 directly, from the end to the last record,
        then forward by next-record offsets or back by back links."""
        if n == 1:
            self.pos = self.length
            return
        if self.pos == len(self.data):
            self.pos = self.i32(len(self.data) - 4)
        p = self.i32(self.pos)
        steps = 0
        while p != n:
            steps += 1
            if steps > self.count:
                raise ValueError("broken chain")
            if p < n:
                self.pos = self.i32(self.pos + 4)
            else:
                self.pos = self.i32(self.pos - 4)
            p = self.i32(self.pos)

    def page(self, n):
        self.seek_to_page(n)
        r = self.pos
        number, nxt = struct.unpack_from("<ii", self.data, r)
        assert number == n, (number, n)
        if self.coded:
            (size,) = struct.unpack_from("<i", self.data, r + 8)
            emf = expand(self.data[r + 12:nxt - 4], size)
        else:
            emf = self.data[r + 8:nxt - 4]
            (nbytes,) = struct.unpack_from("<I", emf, 48)
            assert emf[41:44] == b"EMF" and nbytes == len(emf), "not an EMF image"
        assert self.i32(nxt - 4) == r, "back link"
        self.pos = nxt
        return emf


def dump(data):
    h = read_header(data)
    lines = ["size %d" % len(data)]
    for k in ("length", "count", "coded", "flag"):
        lines.append("%s %d" % (k, int(h[k])))
    lines.append("u16_0 %d" % struct.unpack_from("<H", data, 0))
    lines.append("u16_2 %d" % struct.unpack_from("<H", data, 2))
    lines.append("time %.6f" % struct.unpack_from("<d", data, 9))
    lines.append("fill %d" % (data[19:119] == b"H" * 100))
    lines.append("reserved %d %d %d" % (data[4], data[17], data[119]))
    pos = h["length"]
    for _ in range(h["count"]):
        number, nxt = struct.unpack_from("<ii", data, pos)
        (back,) = struct.unpack_from("<i", data, nxt - 4)
        lines.append("record %d %d %d %d" % (pos, number, nxt, back))
        pos = nxt
    lines.append("last_link %d" % struct.unpack_from("<i", data, len(data) - 4))
    return "\n".join(lines) + "\n"


# ---- writing -----------------------------------------------------------------


def header(layout, count, coded):
    time = 46000.5
    if layout == 120:
        return struct.pack("<HHBidBB100sB", 3, 50, 0, count, time, 0, 1 if coded else 0, b"H" * 100, 0)
    if layout == 124:
        # Aligned: byte at 4, count at 8, time at 12, bytes at 20 and 21, 101 bytes, padding.
        h = struct.pack("<HHB3xidBB101sx", 3, 50, 0, count, time, 0, 1 if coded else 0, b"H" * 101)
        assert len(h) == 124
        return h
    # 96 and 128: known by their length; the count at 5.
    h = bytearray(layout)
    struct.pack_into("<HHBi", h, 0, 3, 50, 0, count)
    return bytes(h)


def write(layout, pages, coded=False):
    out = bytearray(header(layout, len(pages), coded))
    for i, emf in enumerate(pages, 1):
        r = len(out)
        body = struct.pack("<i", len(emf)) + compress(emf) if coded else emf
        nxt = r + 8 + len(body) + 4
        out += struct.pack("<ii", i, nxt) + body + struct.pack("<i", r)
    return bytes(out)


def main(argv):
    cmd = argv[1]
    if cmd == "dump":
        sys.stdout.write(dump(open(argv[2], "rb").read()))
    elif cmd == "pages":
        rd = Reader(open(argv[2], "rb").read())
        for n in argv[4:]:
            with open("%s/page%s.emf" % (argv[3], n), "wb") as f:
                f.write(rd.page(int(n)))
    elif cmd == "write":
        coded = "-c" in argv
        files = [a for a in argv[4:] if a != "-c"]
        pages = [open(f, "rb").read() for f in files]
        with open(argv[2], "wb") as f:
            f.write(write(int(argv[3]), pages, coded))
    elif cmd == "code":
        print(compress(bytes.fromhex(argv[2])).hex())
    elif cmd == "expand":
        print(expand(bytes.fromhex(argv[2]), int(argv[3])).hex())
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
