#!/usr/bin/python3
"""Checks every include of src/, tests/, examples/, bench/ and fuzz/ against the layer
table of docs/ARCHITECTURE.md and the libraries' link lines in CMake.

- A file of a library includes only its own headers and those of the
  libraries the table lets it use; no upward or sideways include.
- Qt headers, and our headers that include Qt, only in Qt-backed libraries.
- A private header (*_p.h) only from its own library (and that library's
  test folder, its example folder examples/<folder>/ or its benchmark
  folder bench/<folder>/), and never from one of that library's public
  headers.
- Each library's link line names exactly the libraries its sources include,
  and the table says the same.
- A library's folder cell may instead name files of one folder by a
  pattern of their names ('src/reports/engine/rp_{evaluator,functions}*'):
  those files are a library of their own, the rest of the folder stays
  with the folder's library.
- The uses of the table point downwards: every library is in a line of the
  layer diagram (the first fenced block of docs/ARCHITECTURE.md, top layer
  first) and uses only libraries of lower lines, so the table has no cycle;
  a cycle is reported as one.
Prints every violation and exits 1 when there is any."""
import fnmatch
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
ROOT = os.path.abspath(ROOT)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r'^Q[A-Za-z]+$|^Qt[A-Za-z]*/')


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def layer_table():
    """{library: (folder, set of used libraries, qt)} from the table whose
    header row is '| library | folder | uses | Qt |'."""
    rows = {}
    in_table = False
    for line in read(os.path.join(ROOT, 'docs', 'ARCHITECTURE.md')).splitlines():
        cells = [c.strip() for c in line.strip().strip('|').split('|')] if line.startswith('|') else None
        if cells and [c.lower() for c in cells[:4]] == ['library', 'folder', 'uses', 'qt']:
            in_table = True
            continue
        if not in_table:
            continue
        if not cells:
            break
        if set(cells[0]) <= set('-: '):
            continue
        lib = cells[0].strip('`')
        folder = cells[1].strip('`').rstrip('/')
        uses = set(re.findall(r'`([a-z_0-9]+)`', cells[2]))
        qt = cells[3].strip() not in ('', '—', '-', 'no')
        rows[lib] = (folder, uses, qt)
    if not rows:
        sys.exit('no layer table (| library | folder | uses | Qt |) in docs/ARCHITECTURE.md')
    return rows


def expand_braces(pattern):
    """'a_{b,c}*' -> ['a_b*', 'a_c*'] (one pair of braces, or none)."""
    m = re.match(r'^([^{]*)\{([^}]*)\}(.*)$', pattern)
    if not m:
        return [pattern]
    return [m.group(1) + part.strip() + m.group(3) for part in m.group(2).split(',')]


def file_set(folder):
    """(folder, name patterns) when a folder cell names files by a pattern
    of their names, else None."""
    if not any(c in folder for c in '*?[{'):
        return None
    parent, _, names = folder.rpartition('/')
    return parent, expand_braces(names)


def in_file_set(rel, fileset):
    parent, patterns = fileset
    folder, _, name = rel.rpartition('/')
    return folder == parent and any(fnmatch.fnmatchcase(name, p) for p in patterns)


def layer_levels():
    """{folder below src/: level} from the layer diagram, the first fenced
    block: one line per layer, top first; its folders come before the first
    run of three spaces, two spaces apart."""
    text = read(os.path.join(ROOT, 'docs', 'ARCHITECTURE.md'))
    m = re.search(r'^```[^\n]*\n(.*?)^```', text, re.M | re.S)
    if not m:
        sys.exit('no layer diagram (a fenced block) in docs/ARCHITECTURE.md')
    lines = [l for l in m.group(1).splitlines() if l.strip()]
    levels = {}
    for i, line in enumerate(lines):
        for folder in re.split(r'\s{3,}', line.strip())[0].split():
            levels[folder.rstrip('/')] = len(lines) - i
    return levels


def level_of(folder, levels):
    """The level of the diagram entry that is the folder or its nearest
    parent (src/modes/service sits in the line of modes), or None."""
    rel = folder[len('src/'):] if folder.startswith('src/') else folder
    while rel:
        if rel in levels:
            return levels[rel]
        rel = rel.rpartition('/')[0]
    return None


def cycles(graph):
    """Every cycle of {node: set of nodes}, each once, as a list of nodes
    starting at its smallest one."""
    found = set()
    def walk(start, node, path):
        for nxt in sorted(graph.get(node, ())):
            if nxt == start:
                found.add(tuple(path))
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])
    for start in sorted(graph):
        walk(start, start, [start])
    return sorted(found)


def cmake_links():
    """{library: set of qmx_* libraries on its link line}."""
    links = {}
    for dirpath, _, files in os.walk(os.path.join(ROOT, 'src')):
        if 'CMakeLists.txt' not in files:
            continue
        text = re.sub(r'#[^\n]*', '', read(os.path.join(dirpath, 'CMakeLists.txt')))
        for m in re.finditer(r'qmx_library\(\s*(\w+)\s+(\S+)([^)]*)\)', text):
            links.setdefault(m.group(1), set()).update(re.findall(r'\b(qmx_\w+)', m.group(3)))
        for m in re.finditer(r'target_link_libraries\(\s*(qmx_\w+)\s+(?:PUBLIC|PRIVATE|INTERFACE)([^)]*)\)', text):
            links.setdefault(m.group(1), set()).update(re.findall(r'\b(qmx_\w+)', m.group(2)))
        for m in re.finditer(r'add_library\(\s*(qmx_\w+)\s', text):
            links.setdefault(m.group(1), set())
    return links


def main():
    table = layer_table()
    file_sets = [(file_set(f), lib) for lib, (f, _, _) in table.items() if file_set(f)]
    by_folder = sorted(((f, lib) for lib, (f, _, _) in table.items() if not file_set(f)), key=lambda x: -len(x[0]))
    errors = []

    def library_of(rel):  # rel: path relative to ROOT
        for fileset, lib in file_sets:
            if in_file_set(rel, fileset):
                return lib
        for folder, lib in by_folder:
            if rel.startswith(folder + '/'):
                return lib
        return None

    def test_library_of(rel):  # tests/<x>/..., examples/<x>/... and bench/<x>/... mirror src/<x>/...
        for top in ('tests/', 'examples/', 'bench/'):
            if rel.startswith(top):
                return library_of('src/' + rel[len(top):])
        return None

    # Headers of ours that pull in Qt themselves.
    qt_headers = set()
    sources = []
    for top in ('src', 'tests', 'examples', 'bench', 'fuzz'):
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    rel = os.path.relpath(os.path.join(dirpath, name), ROOT)
                    includes = [(k, inc) for k, inc in INCLUDE.findall(strip_comments(read(os.path.join(ROOT, rel))))]
                    sources.append((rel, includes))
                    if rel.startswith('src/') and any(k == '<' and QT_HEADER.match(inc) for k, inc in includes):
                        qt_headers.add(rel)

    def resolve(rel, inc):
        for base in (os.path.dirname(rel), 'src', 'tests'):
            cand = os.path.normpath(os.path.join(base, inc))
            if os.path.isfile(os.path.join(ROOT, cand)):
                return cand
        return None

    used = {lib: set() for lib in table}
    for rel, includes in sources:
        lib = library_of(rel)
        tlib = test_library_of(rel)
        in_src = rel.startswith('src/')
        if in_src and lib is None:
            errors.append('%s: not in any library of the layer table' % rel)
            continue
        for kind, inc in includes:
            if kind == '<':
                if QT_HEADER.match(inc) and in_src and not table[lib][2]:
                    errors.append('%s: Qt header <%s> in %s, which is not Qt-backed' % (rel, inc, lib))
                continue
            target = resolve(rel, inc)
            if target is None or not target.startswith('src/'):
                continue
            tl = library_of(target)
            if target.endswith('_p.h') and tl != lib and tl != tlib:
                errors.append('%s: private header %s of %s' % (rel, inc, tl))
            if (target.endswith('_p.h') and tl == lib and in_src and rel.endswith('.h')
                    and not rel.endswith('_p.h')):
                errors.append('%s: public header includes the private header %s' % (rel, inc))
            if not in_src or tl == lib:
                continue
            used[lib].add(tl)
            if tl not in table[lib][1]:
                errors.append('%s: includes %s of %s, which %s may not use' % (rel, inc, tl, lib))
            if target in qt_headers and not table[lib][2]:
                errors.append('%s: includes the Qt-backed header %s in %s' % (rel, inc, lib))

    levels = layer_levels()
    for lib, (folder, uses, _) in sorted(table.items()):
        level = level_of(folder, levels)
        if level is None:
            errors.append('%s: folder %s is in no line of the layer diagram' % (lib, folder))
            continue
        for use in sorted(uses):
            if use not in table:
                errors.append('%s: uses %s, which is not in the layer table' % (lib, use))
                continue
            use_level = level_of(table[use][0], levels)
            if use_level is not None and use_level >= level:
                errors.append('%s: uses %s, which is not below it in the layer diagram' % (lib, use))
    for cycle in cycles({lib: uses for lib, (_, uses, _) in table.items()}):
        errors.append('the layer table has a cycle: %s' % ' -> '.join(list(cycle) + [cycle[0]]))

    links = cmake_links()
    for lib, (folder, uses, _) in sorted(table.items()):
        fileset = file_set(folder)
        if fileset:
            parent = os.path.join(ROOT, fileset[0])
            names = os.listdir(parent) if os.path.isdir(parent) else []
            if not any(in_file_set(fileset[0] + '/' + n, fileset) for n in names):
                errors.append('%s: no file matches %s' % (lib, folder))
                continue
        elif not os.path.isdir(os.path.join(ROOT, folder)):
            errors.append('%s: folder %s does not exist' % (lib, folder))
            continue
        if used[lib] != uses:
            errors.append('%s: the table says it uses %s, its sources include %s' %
                          (lib, sorted(uses), sorted(used[lib])))
        if lib not in links:
            errors.append('%s: no library of that name in CMake' % lib)
        elif links[lib] != used[lib]:
            errors.append('%s: links %s, its sources include %s' % (lib, sorted(links[lib]), sorted(used[lib])))

    for e in errors:
        print(e)
    print('%d files checked, %d problems' % (len(sources), len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
