#!/usr/bin/env python3
"""Counts the public raw-pointer data members of the chart libraries' headers
and, for each, the files outside its library that assign it.

    python3 tools/chart_public_pointers.py [--list] [--tests]

A field counts as public when it stands in a public section of a class (or a
struct's default section). Writers are files that include a header of the
field's library and assign the name (`->Name =` or `.Name =`); as the match is
by name, a field another class also names may show that class's writers, so
the list names the files for a check by hand.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIBS = ["src/charts/canvas", "src/charts/engine", "src/charts/series", "src/charts/editor"]

FIELD = re.compile(
    r"^\s*(?:mutable\s+)?(?:const\s+)?[A-Za-z_][\w:<>, ]*?\s*\*\s*(?:const\s+)?([A-Za-z_]\w*)\s*(?:=\s*[^;(]*|\{[^}]*\})?;\s*(?://.*)?$")
SKIP = re.compile(r"^\s*(static|using|typedef|friend|return|virtual|explicit|template|#|//|\*|case|delete)\b")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def public_pointer_fields(path):
    text = strip_comments(open(path, errors="replace").read())
    fields = []
    stack = []  # entries: (kind, depth, access) for class bodies; None for other braces
    pending = None  # class/struct seen, waiting for its '{'
    for line in text.split("\n"):
        m = re.match(r"^\s*(?:template\s*<.*>\s*)?(class|struct)\s+(?:\[\[.*?\]\]\s*)?([A-Za-z_]\w*)[^;]*$", line)
        if m and not line.rstrip().endswith(";"):
            pending = (m.group(1), m.group(2))
        acc = re.match(r"^\s*(public|protected|private)\s*:", line)
        if acc and stack and stack[-1] is not None:
            kind, name, _ = stack[-1]
            stack[-1] = (kind, name, acc.group(1))
        top = stack[-1] if stack else None
        if top is not None and top and top[2] == "public" and not SKIP.match(line) and "(" not in line.split("=")[0]:
            fm = FIELD.match(line)
            if fm and "operator" not in line:
                fields.append((top[1], fm.group(1), line.strip()))
        for ch in line:
            if ch == "{":
                if pending:
                    stack.append((pending[0], pending[1], "public" if pending[0] == "struct" else "private"))
                    pending = None
                else:
                    stack.append(None)
            elif ch == "}":
                if stack:
                    stack.pop()
        if line.rstrip().endswith(";") and pending and "{" not in line:
            pending = None
    return fields


def library_of(path):
    rel = os.path.relpath(path, ROOT)
    for lib in LIBS:
        if rel.startswith(lib + "/"):
            return lib
    return None


def source_files(dirs):
    for d in dirs:
        for dp, _, fs in os.walk(os.path.join(ROOT, d)):
            for f in fs:
                if f.endswith((".cpp", ".h")):
                    yield os.path.join(dp, f)


def main():
    listing = "--list" in sys.argv
    with_tests = "--tests" in sys.argv
    fields = []
    for lib in LIBS:
        for dp, _, fs in os.walk(os.path.join(ROOT, lib)):
            for f in sorted(fs):
                if f.endswith(".h"):
                    p = os.path.join(dp, f)
                    for cls, name, decl in public_pointer_fields(p):
                        fields.append((lib, os.path.relpath(p, ROOT), cls, name, decl))
    texts = {p: open(p, errors="replace").read() for p in source_files(["src"] + (["tests"] if with_tests else []))}
    rows = []
    for lib, header, cls, name, decl in fields:
        assign = re.compile(r"(?:->|\.)\s*" + re.escape(name) + r"\s*=(?!=)")
        # A writer sees the field: it includes a header of the field's library.
        include = '#include "' + lib[len("src/"):] + "/"
        writers = sorted(os.path.relpath(p, ROOT) for p, t in texts.items()
                         if library_of(p) != lib and include in t and assign.search(t))
        rows.append((len(writers), header, cls, name, writers))
    rows.sort(key=lambda r: (-r[0], r[1], r[3]))
    outside = [r for r in rows if r[0] > 0]
    print(f"public raw-pointer fields: {len(rows)}; set from outside their library: {len(outside)}")
    if listing:
        for n, header, cls, name, writers in rows:
            print(f"{n:3d}  {cls}::{name}  ({header})" + ("" if not n else "  <- " + ", ".join(writers)))


if __name__ == "__main__":
    main()
