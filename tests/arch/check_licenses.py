#!/usr/bin/python3
"""Checks docs/LICENSES.md against what the program really loads.

Usage: check_licenses.py <repository> <program>

Every shared library in the program's ldd closure belongs to a Debian package
(dpkg -S); each such package must be named, in backticks, in the Debian
package column of the two tables under "Linked into the `qmx` program". The
other way round, every package those tables name must still bring a library
of the closure: a row for a library that was dropped is stale.

The loader and the kernel's vDSO belong to no licence question and are left
out. Prints every difference and exits 1 when there is any."""
import os
import re
import subprocess
import sys

LINKED_HEADING = '## Linked into the `qmx` program'


def closure_paths(ldd_text):
    """The resolved paths of an ldd listing, loader and vDSO left out."""
    paths = []
    for line in ldd_text.splitlines():
        m = re.match(r'\s*(\S+)\s+=>\s+(\S+)\s+\(0x', line)
        if m:
            if m.group(2) == 'not':
                raise SystemExit('ldd cannot find ' + m.group(1))
            paths.append(m.group(2))
    return paths


def candidates_of(path):
    """The names a library path may have in dpkg's list: merged /usr both ways."""
    names = [path, os.path.realpath(path)]
    for p in list(names):
        if p.startswith('/usr/lib/'):
            names.append(p[len('/usr'):])
        elif p.startswith('/lib/'):
            names.append('/usr' + p)
    return names


def packages_of(paths):
    """The Debian package owning each library path (None where none does).
    One dpkg call for all: each call reads the whole package database."""
    names = {name for path in paths for name in candidates_of(path)}
    out = subprocess.run(['dpkg', '-S'] + sorted(names), capture_output=True, text=True)
    owner = {}
    for line in out.stdout.splitlines():
        package, _, name = line.partition(': ')
        owner[name.strip()] = package.split(':', 1)[0].split(',')[0].strip()
    return [next((owner[n] for n in candidates_of(path) if n in owner), None) for path in paths]


def documented_packages(text):
    """The packages named in the Debian package column of the tables in the
    section on what the program links."""
    start = text.find(LINKED_HEADING)
    if start < 0:
        raise SystemExit('docs/LICENSES.md has no section ' + LINKED_HEADING)
    end = text.find('\n## ', start + len(LINKED_HEADING))
    section = text[start:end if end >= 0 else len(text)]
    packages, column = set(), None
    for line in section.splitlines():
        if not line.startswith('|'):
            column = None
            continue
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if column is None:
            column = cells.index('Debian package') if 'Debian package' in cells else -1
            continue
        if column < 0 or set(cells[0]) <= set('-: ') or column >= len(cells):
            continue
        packages.update(re.findall(r'`([^`]+)`', cells[column]))
    return packages


def differences(closure_packages, documented):
    problems = []
    for package in sorted(set(closure_packages) - documented):
        problems.append('linked but not in docs/LICENSES.md: ' + package)
    for package in sorted(documented - set(closure_packages)):
        problems.append('in docs/LICENSES.md but no longer linked: ' + package)
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    repository, program = argv[1], argv[2]
    ldd = subprocess.run(['ldd', program], capture_output=True, text=True, check=True)
    paths = closure_paths(ldd.stdout)
    packages = packages_of(paths)
    for path, package in zip(paths, packages):
        if package is None:
            print('no Debian package owns ' + path)
            return 1
    with open(os.path.join(repository, 'docs', 'LICENSES.md'), encoding='utf-8') as f:
        documented = documented_packages(f.read())
    problems = differences(packages, documented)
    for p in problems:
        print(p)
    if not problems:
        print('%d libraries from %d packages, each named in docs/LICENSES.md' %
              (len(packages), len(set(packages))))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
