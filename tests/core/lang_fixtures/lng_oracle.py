"""Independent reading of a language file with Python's configparser.

Prints one line per key, "section<TAB>key<TAB>value", in file order, with
backslash, tab and line breaks escaped. The value is what a profile-file
reader returns: trimmed, one pair of enclosing quotes dropped.

Fails (exit status 1, reason on stderr) when the file is not strict UTF-8,
when a line is neither a section, a key, a comment nor blank, when a value
runs on over an indented line, or when a section or a key of a section is
repeated (names compared without regard to case, as the profile files do).
"""

import configparser
import sys


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


def profile_value(raw):
    v = raw.strip()
    if len(v) >= 2 and v[0] == v[-1] and v[0] in "\"'":
        v = v[1:-1]
    return v


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    text = data.decode("utf-8", errors="strict")

    # Only ';' starts a comment in a profile file; '#' is an ordinary key
    # character, and ':' is no delimiter.
    parser = configparser.RawConfigParser(
        strict=True, interpolation=None, delimiters=("=",),
        comment_prefixes=(";",), inline_comment_prefixes=None,
        empty_lines_in_values=False, default_section="\x00none")
    parser.optionxform = str
    parser.read_string(text, source=path)

    out = []
    seen_sections = set()
    for section in parser.sections():
        if section.lower() in seen_sections:
            raise ValueError("section [%s] repeated" % section)
        seen_sections.add(section.lower())
        seen_keys = set()
        for key, value in parser.items(section):
            if key.lower() in seen_keys:
                raise ValueError("key %s repeated in [%s]" % (key, section))
            seen_keys.add(key.lower())
            if "\n" in value:
                raise ValueError("value of %s in [%s] runs over several lines" % (key, section))
            out.append("%s\t%s\t%s" % (escape(section), escape(key), escape(profile_value(value))))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as e:  # any reason the file is not clean
        sys.stderr.write("%s: %s\n" % (type(e).__name__, e))
        sys.exit(1)
