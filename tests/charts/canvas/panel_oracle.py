"""Independent readers for the files the chart panel services write.

xml FILE      parses the bytes by their byte-order mark and declaration and
              prints the tree as JSON: [tag, {attributes}, [children]]
utf16 FILE    checks the UTF-16LE byte-order mark and prints the text's UTF-8
              bytes in hex
ini FILE SEC  prints the values of one section as JSON (configparser)
"""
import configparser
import json
import re
import sys
import xml.etree.ElementTree as ET


def tree(e):
    return [e.tag, dict(e.attrib), [tree(c) for c in e]]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = open(path, 'rb').read()
    if kind == 'xml':
        if not data.startswith(b'\xff\xfe'):
            raise SystemExit('no UTF-16LE byte-order mark')
        text = data[2:].decode('utf-16-le')
        m = re.match(r'<\?xml[^>]*encoding="([^"]+)"', text)
        if m and m.group(1).lower() not in ('utf-16', 'utf-16le'):
            raise SystemExit('declaration names ' + m.group(1))
        # expat reads the bytes itself: BOM plus the declared encoding.
        root = ET.fromstring(data)
        print(json.dumps({'declared': m.group(1) if m else None, 'tree': tree(root)}))
    elif kind == 'utf16':
        if not data.startswith(b'\xff\xfe'):
            raise SystemExit('no UTF-16LE byte-order mark')
        print(data[2:].decode('utf-16-le', errors='strict').encode('utf-8').hex())
    elif kind == 'ini':
        cp = configparser.ConfigParser(interpolation=None, strict=False)
        cp.optionxform = str
        cp.read_string(data.decode('utf-8-sig'))
        print(json.dumps(dict(cp[sys.argv[3]]) if cp.has_section(sys.argv[3]) else None))


main()
