#!/usr/bin/python3
"""Lists every non-empty cell of an .ods file, read with zipfile and
xml.etree only: one line "sheet<TAB>row<TAB>column<TAB>type<TAB>text" per
cell, rows and columns from 0; first a line "sheets<TAB>n"."""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def q(prefix, name):
    return "{%s}%s" % (NS[prefix], name)


def cell_text(cell):
    return "\n".join("".join(p.itertext()) for p in cell.findall("text:p", NS))


def main(path):
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    tables = root.findall(".//office:spreadsheet/table:table", NS)
    out = ["sheets\t%d" % len(tables)]
    for table in tables:
        name = table.get(q("table", "name"))
        row = 0
        for r in table.iter(q("table", "table-row")):
            rrep = int(r.get(q("table", "number-rows-repeated"), "1"))
            col = 0
            for c in r:
                if c.tag not in (q("table", "table-cell"), q("table", "covered-table-cell")):
                    continue
                crep = int(c.get(q("table", "number-columns-repeated"), "1"))
                text = cell_text(c)
                kind = c.get(q("office", "value-type"), "")
                if text or kind:
                    for k in range(crep):
                        out.append("%s\t%d\t%d\t%s\t%s" % (name, row, col + k, kind, text))
                col += crep
            row += rrep
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
