#!/usr/bin/python3
"""Independent reader for profile files written by TIniFile.

Parses the file named on the command line with Python's configparser
(RawConfigParser, strict=False, no interpolation) after strict UTF-8 decoding
(a byte-order mark is allowed) and prints one line per value:
hex(section) hex(key) hex(value), each the UTF-8 bytes in hex.

configparser differs from the profile-file rules in known ways, which the
calling test allows for: keys come back lower-cased, duplicate sections are
merged and the last duplicate key wins, and enclosing quotes are kept.
"""
import configparser
import sys


def main() -> int:
    parser = configparser.RawConfigParser(strict=False, interpolation=None)
    with open(sys.argv[1], encoding="utf-8-sig", errors="strict", newline=None) as f:
        parser.read_file(f)
    out = []
    for section in parser.sections():
        for key, value in parser.items(section):
            out.append(" ".join(x.encode("utf-8").hex() for x in (section, key, value)))
    sys.stdout.write("".join(line + "\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
