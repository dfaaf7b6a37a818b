"""Independent readers of the chart exports, run by the tests on saved files.
Output is UTF-8, one line a row or element, fields parted by US (0x1F).

    export_readers.py csv FILE ENCODING DELIMITER [QUOTE]   the rows
    export_readers.py decode FILE ENCODING                  the decoded text
    export_readers.py xml FILE                             S title type / P attr=value ...
    export_readers.py html FILE                            start tags, then one C cell a line
    export_readers.py xls FILE                             biff version, then the rows (type:value)
    export_readers.py data HEXBYTES                        a series' "Data" bytes: flags, then x y
"""
import codecs
import csv
import io
import struct
import sys


US = "\x1f"


def out(text):
    sys.stdout.buffer.write(text.encode("utf-8"))


def main():
    kind, arg = sys.argv[1], sys.argv[2]
    if kind == "csv":
        text = open(arg, "rb").read().decode(sys.argv[3])
        quote = sys.argv[5] if len(sys.argv) > 5 else None
        rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=sys.argv[4],
                               quotechar=quote or '"', quoting=csv.QUOTE_MINIMAL if quote else csv.QUOTE_NONE))
        out("\n".join(US.join(r) for r in rows))
    elif kind == "decode":
        out(codecs.decode(open(arg, "rb").read(), sys.argv[3]))
    elif kind == "xml":
        import xml.etree.ElementTree as ET
        root = ET.parse(arg).getroot()
        series = [root] if root.tag == "series" else list(root.iter("series"))
        lines = []
        for s in series:
            lines.append(US.join(["S", s.get("title"), s.get("type")]))
            for p in s.iter("point"):
                lines.append(US.join(["P"] + ["%s=%s" % kv for kv in p.attrib.items()]))
        out("\n".join(lines))
    elif kind == "html":
        from html.parser import HTMLParser

        class P(HTMLParser):
            def __init__(self):
                super().__init__()
                self.tags, self.cells, self.cell = [], [], None

            def handle_starttag(self, tag, attrs):
                self.tags.append(tag)
                if tag == "td":
                    self.cell = ""

            def handle_endtag(self, tag):
                if tag == "td":
                    self.cells.append(self.cell)
                    self.cell = None

            def handle_data(self, data):
                if self.cell is not None:
                    self.cell += data

        p = P()
        p.feed(open(arg, "rb").read().decode(sys.argv[3] if len(sys.argv) > 3 else "cp1250"))
        p.close()
        out("\n".join([" ".join(p.tags)] + ["C" + US + c for c in p.cells]))
    elif kind == "xls":
        import xlrd
        book = xlrd.open_workbook(arg, encoding_override="cp1250")
        sheet = book.sheet_by_index(0)
        lines = ["biff %d" % book.biff_version]
        for r in range(sheet.nrows):
            lines.append(US.join("%d:%s" % (c.ctype, repr(c.value) if isinstance(c.value, float) else c.value)
                                 for c in sheet.row(r)))
        out("\n".join(lines))
    elif kind == "data":
        b = bytes.fromhex(arg)
        flags, n = struct.unpack_from("<Bi", b, 0)
        pos, points = 5, []
        for _ in range(n):
            x = None
            if flags & 1:
                (x,), pos = struct.unpack_from("<d", b, pos), pos + 8
            (y,), pos = struct.unpack_from("<d", b, pos), pos + 8
            points.append([x, y])
        out("\n".join(["flags %d rest %d" % (flags, len(b) - pos)] + ["%r %r" % (x, y) for x, y in points]))


main()
