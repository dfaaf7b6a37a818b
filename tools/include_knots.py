#!/usr/bin/python3
"""Prints the largest include knot of each library folder under src/: the
largest set of units that reach each other through includes (a strongly
connected component), a unit being a header with its .cpp of the same name.
A private header (name_p.h) belongs to the unit of name.cpp, so making a
header private does not by itself take its unit out of a knot. A .cpp
without a header of its own counts with nothing; it cannot close a cycle,
since no one includes it.

  tools/include_knots.py [root] [folder ...]   (default: the chart libraries)

With -v it lists the units of each knot. Also prints, per folder, how many
headers are private (*_p.h)."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CHART_FOLDERS = ['src/charts/canvas', 'src/charts/engine', 'src/charts/series', 'src/charts/editor']


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def unit_of(rel):
    """The unit of a file: its path without the extension, and without the
    _p of a private header."""
    stem = os.path.splitext(rel)[0]
    return stem[:-2] if rel.endswith('_p.h') else stem


def unit_graph(root, folder):
    """{unit: set of units it includes}, units named by their path without
    the extension, for the files under folder (sub-folders included)."""
    files = []
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                files.append(os.path.relpath(os.path.join(dirpath, name), root))
    headers = {f for f in files if f.endswith('.h')}
    graph = {}
    for rel in files:
        unit = unit_of(rel)
        graph.setdefault(unit, set())
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            text = strip_comments(f.read())
        for inc in INCLUDE.findall(text):
            for base in (os.path.dirname(rel), 'src'):
                cand = os.path.normpath(os.path.join(base, inc))
                if cand in headers:
                    target = unit_of(cand)
                    if target != unit:
                        graph[unit].add(target)
                    break
    return graph, headers


def components(graph):
    """The strongly connected components of graph (Tarjan, iterative)."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = set()
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    comp.add(top)
                    if top == node:
                        break
                result.append(comp)
    return result


def main(argv):
    verbose = '-v' in argv
    args = [a for a in argv if a != '-v']
    root = os.path.abspath(args[0]) if args and os.path.isdir(os.path.join(args[0], 'src')) else \
        os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
    folders = [a.rstrip('/') for a in args if a.startswith('src/')] or CHART_FOLDERS
    for folder in folders:
        graph, headers = unit_graph(root, folder)
        largest = max(components(graph), key=len)
        private = sum(1 for h in headers if h.endswith('_p.h'))
        print('%-22s headers %3d, private %3d; largest knot %d units' %
              (folder, len(headers), private, len(largest) if len(largest) > 1 else 0))
        if verbose and len(largest) > 1:
            for unit in sorted(largest):
                print('    ' + os.path.relpath(unit, folder))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
