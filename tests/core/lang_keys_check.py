"""Every language key the program's sources look up is in both shipped files.

Scans the application's sources (the libraries under src/platform,
src/charts, src/reports/engine and src/comm carry their own texts) with
comments removed, and collects the keys of section "Strings" they use:

- every string literal shaped like a message key: "Info", "Infor", "Err",
  "Cap", "File", "ProgramStatus" or "Rotary" and then a capital or a digit,
  letters and digits only ("InfoLiczCykl", "ErrInfo", "FileTabKompDane");
  literals ending in a component class ("RotaryBitBtn") name components;
- every literal passed to a text lookup (GetLanguageText, Text, text, T, t),
  which also finds keys outside the naming habit ("Ref", "USBLabel");
- families built in code: a key-shaped literal followed by
  "+ std::to_string(" or "+ IntToStr(" is a stem whose numbered keys are listed in NUMBERED below;
  a file that appends one of two suffixes by a condition
  ("key + (ok ? "Ok" : "Err")") makes each key-shaped literal of that file
  that is no key of the English file a stem needing both suffixed keys.

Each key must be in section "Strings" of the English and the Polish file
with a non-empty text. Prints every missing key with the place that uses it;
exit status 1 when any is missing.

    lang_keys_check.py SOURCE_ROOT
"""

import configparser
import os
import re
import sys

LIBRARIES = ("platform", "charts", os.path.join("reports", "engine"), "comm")
FILES = ("Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng")

KEY_SHAPE = re.compile(r"(?:Info|Infor|Err|Cap|File|ProgramStatus|Rotary)[A-Z0-9][A-Za-z0-9]*\Z")
COMPONENT_SUFFIXES = (
    "BitBtn", "Button", "Label", "LabeledEdit", "Edit", "CheckBox", "RadioButton", "RadioGroup",
    "ComboBox", "ListBox", "Memo", "GroupBox", "Panel", "TabSheet", "PageControl", "Notebook",
    "StatusBar", "MenuItem", "Form", "Chart", "Series", "Timer", "Image", "ProgressBar",
    "ScrollBar", "UpDown", "Grid", "Dialog", "Shape")
LOOKUP = re.compile(r"\b(?:GetLanguageText|Text|text|T|t)\s*\(\s*\"([A-Za-z][A-Za-z0-9_]*)\"")
LITERAL = re.compile(r"\"((?:[^\"\\\n]|\\.)*)\"")
NUMBERED_STEM = re.compile(r"\"([A-Za-z][A-Za-z0-9]*)\"\s*\+\s*(?:std::to_string|IntToStr)\s*\(")
SUFFIX_PAIR = re.compile(r"\+\s*\(\s*\w+\s*\?\s*\"(\w+)\"\s*:\s*\"(\w+)\"\s*\)")

# Numbered families: the codes each stem is looked up with.
NUMBERED = {
    # The rotary table reports error codes 0 to 21.
    "RotaryErrorCode": range(0, 22),
    # The report tables' four column headers.
    "TabPomPozKol": range(1, 5),
    "TabPomProKol": range(1, 5),
}


def strip_comments(code):
    """The code with // and /* */ comments blanked, literals kept."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        elif code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            end = n if j < 0 else j + 2
            out.append("\n" * code.count("\n", i, end))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_strings(path):
    parser = configparser.RawConfigParser(strict=False, interpolation=None, delimiters=("=",),
                                          comment_prefixes=(";",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return {k: v.strip() for k, v in parser.items("Strings")} if parser.has_section("Strings") else {}


def source_files(src):
    skip = {os.path.join(src, lib) for lib in LIBRARIES}
    for root, dirs, files in os.walk(src):
        dirs[:] = sorted(d for d in dirs if os.path.join(root, d) not in skip)
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(root, name)


def used_keys(src):
    """{key: first place}, and the problems found while scanning."""
    keys, problems = {}, []

    def use(key, place):
        keys.setdefault(key, place)

    for path in source_files(src):
        with open(path, encoding="utf-8") as f:
            code = strip_comments(f.read())
        rel = os.path.relpath(path, os.path.dirname(src))

        def place(offset):
            return "%s:%d" % (rel, code.count("\n", 0, offset) + 1)

        stems = {}
        for m in NUMBERED_STEM.finditer(code):
            if KEY_SHAPE.match(m.group(1)) or m.group(1) in NUMBERED:
                stems[m.group(1)] = place(m.start())
        pairs = SUFFIX_PAIR.findall(code)
        for stem, where in stems.items():
            if stem not in NUMBERED:
                problems.append("%s: numbered key family %s has no list of codes in %s"
                                % (where, stem, os.path.basename(__file__)))
                continue
            for code_number in NUMBERED[stem]:
                use("%s%d" % (stem, code_number), where)
        for m in LOOKUP.finditer(code):
            if m.group(1) not in stems:
                use(m.group(1), place(m.start()))
        for m in LITERAL.finditer(code):
            text = m.group(1)
            if text in stems or not KEY_SHAPE.match(text) or text.endswith(COMPONENT_SUFFIXES):
                continue
            if pairs:
                # Kept as a stem; resolved against the files below.
                use(("stem", text, tuple(pairs)), place(m.start()))
            else:
                use(text, place(m.start()))
    return keys, problems


def main(root):
    src = os.path.join(root, "src")
    files = {name: read_strings(os.path.join(root, "data", "Languages", name)) for name in FILES}
    keys, problems = used_keys(src)
    missing = list(problems)
    for key, where in sorted(keys.items(), key=lambda kv: str(kv[0])):
        if isinstance(key, tuple):
            # A stem of a suffixed family unless it is a key itself.
            _, stem, pairs = key
            wanted = [stem] if stem in files[FILES[0]] else [stem + s for pair in pairs for s in pair]
        else:
            wanted = [key]
        for name, strings in files.items():
            for k in wanted:
                if not strings.get(k):
                    missing.append("%s: %s missing in %s" % (where, k, name))
    for line in missing:
        print(line)
    count = len(keys)
    if missing:
        print("%d of the keys the sources use are missing" % len(missing))
        return 1
    print("all %d keys the sources use are in %s" % (count, " and ".join(FILES)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
