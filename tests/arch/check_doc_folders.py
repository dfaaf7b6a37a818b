#!/usr/bin/python3
"""Checks that the two folder tables of the docs name every folder of src/
that holds sources (a .cpp or .h file).

- README.md's layout table (the table whose header row is
  '| folder | what it holds |') names each such folder. A row names the
  folders of its first cell, written out or with braces
  ('src/charts/{canvas,engine}/'), and the folders its second cell mentions
  in backticks ending in '/': from src/ ('src/core/controls/'), or relative
  to a folder of the first cell or to the part before its braces
  ('run/<page>/'); '<name>' stands for any one folder. A src/ folder the
  first cell names must exist.
- docs/ARCHITECTURE.md's layer table ('| library | folder | uses | Qt |')
  has a row for the library each such folder is built into: the nearest
  folder at or above it that CMake makes a library of (qmx_library(name
  dir) in src/CMakeLists.txt, add_library in a folder's own CMakeLists.txt).
  A folder no library takes in needs a row at or above it all the same.
Prints every folder missing and exits 1 when there is any."""
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.h')


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def table_rows(text, header):
    """The cells of each body row of the first table whose header row's
    cells, lower-cased, are header."""
    rows, in_table = [], False
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip('|').split('|')] if line.startswith('|') else None
        if not in_table:
            in_table = bool(cells) and [c.lower() for c in cells] == header
            continue
        if not cells:
            break
        if not set(''.join(cells)) <= set('-: '):
            rows.append(cells)
    return rows


def expand_braces(path):
    """'a/{b,c}/d' -> ['a/b/d', 'a/c/d'] (one pair of braces, or none)."""
    m = re.match(r'^([^{]*)\{([^}]*)\}(.*)$', path)
    if not m:
        return [path]
    return [m.group(1) + part.strip() + m.group(3) for part in m.group(2).split(',')]


def folder_pattern(path):
    """A compiled pattern for a folder path ('<name>': any one folder)."""
    parts = re.split(r'(<[^>/]+>)', path.strip('/'))
    return re.compile('^' + ''.join('[^/]+' if p.startswith('<') else re.escape(p) for p in parts) + '$')


def readme_names(root):
    """(patterns of the folders README's layout table names, the src/
    folders its first cells name)."""
    rows = table_rows(read(os.path.join(root, 'README.md')), ['folder', 'what it holds'])
    if not rows:
        sys.exit('no layout table (| folder | what it holds |) in README.md')
    patterns, written = [], []
    for cells in rows:
        bases = []
        for item in re.findall(r'`([^`]+)`', cells[0]):
            bases += [p.rstrip('/') for p in expand_braces(item)]
            if '{' in item:
                bases.append(item.split('{', 1)[0].rstrip('/'))
            written += [p.rstrip('/') for p in expand_braces(item) if p.startswith('src/')]
        patterns += [folder_pattern(b) for b in bases]
        for item in re.findall(r'`([^`\s]+/)`', ' '.join(cells[1:])):
            for path in expand_braces(item):
                if path.startswith('src/'):
                    patterns.append(folder_pattern(path))
                else:
                    patterns += [folder_pattern(b + '/' + path) for b in bases]
    return patterns, written


def layer_table_folders(root):
    rows = table_rows(read(os.path.join(root, 'docs', 'ARCHITECTURE.md')), ['library', 'folder', 'uses', 'qt'])
    if not rows:
        sys.exit('no layer table (| library | folder | uses | Qt |) in docs/ARCHITECTURE.md')
    return {cells[1].strip('`').rstrip('/') for cells in rows}


def library_folders(root):
    """The folders CMake makes a library of."""
    folders = set()
    for dirpath, _, files in os.walk(os.path.join(root, 'src')):
        if 'CMakeLists.txt' not in files:
            continue
        here = os.path.relpath(dirpath, root)
        text = re.sub(r'#[^\n]*', '', read(os.path.join(dirpath, 'CMakeLists.txt')))
        for m in re.finditer(r'qmx_library\(\s*\w+\s+([^\s)]+)', text):
            folders.add(os.path.normpath(os.path.join(here, m.group(1))))
        if re.search(r'add_library\(\s*qmx_\w+\s', text) and here != 'src':
            folders.add(here)
    return folders


def source_folders(root):
    found = []
    for dirpath, dirs, files in os.walk(os.path.join(root, 'src')):
        dirs.sort()
        if any(f.endswith(SOURCE_SUFFIXES) for f in files):
            found.append(os.path.relpath(dirpath, root))
    return found


def nearest(folder, candidates):
    """The longest of candidates that is folder or a folder above it."""
    best = None
    for c in candidates:
        if (folder == c or folder.startswith(c + '/')) and (best is None or len(c) > len(best)):
            best = c
    return best


def main(root):
    patterns, written = readme_names(root)
    rows = layer_table_folders(root)
    libraries = library_folders(root)
    folders = source_folders(root)
    problems = []
    for folder in folders:
        if not any(p.match(folder) for p in patterns):
            problems.append('%s: missing from the layout table of README.md' % folder)
        library = nearest(folder, libraries)
        row = nearest(folder, rows)
        if row is None or (library is not None and row != library):
            problems.append('%s: missing from the layer table of docs/ARCHITECTURE.md (library folder %s)' %
                            (folder, library or folder))
    for folder in sorted(set(written)):
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append('%s: in the layout table of README.md, but no such folder' % folder)
    for p in problems:
        print(p)
    print('%d source folders checked, %d problems' % (len(folders), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..'))))
