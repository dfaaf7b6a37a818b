#!/usr/bin/python3
"""The docs' folder check run on planted trees: a small tree whose README
layout table and layer table name every source folder passes, and each
planted gap (a new folder, a library without its row, a row taken out, a
row naming no folder) is reported by name; on a copy of this repository's
docs, CMake files and source folders, a planted folder is reported and
nothing else changes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, 'check_doc_folders.py')
REPO = os.path.abspath(os.path.join(HERE, '..', '..'))

README = """\
# Planted

## Layout

| folder | what it holds |
|---|---|
| `src/core/` | the core; its controls in `controls/` |
| `src/charts/{canvas,engine}/` | the charts (effects in `canvas/effects/`) |
| `src/modes/` | the pages' runs (`run/<page>/`) |
| `tests/` | the tests |

Text after the table.
"""

# {library: folder under src/}
LIBRARIES = {
    'qmx_core': 'core',
    'qmx_core_controls': 'core/controls',
    'qmx_charts_canvas': 'charts/canvas',
    'qmx_charts_engine': 'charts/engine',
    'qmx_modes': 'modes',
}

SOURCES = ['src/core/a.cpp', 'src/core/controls/b.h', 'src/charts/canvas/c.cpp', 'src/charts/canvas/effects/d.cpp',
           'src/charts/engine/e.h', 'src/modes/m.cpp', 'src/modes/run/positioning/p.cpp', 'src/modes/run/fft/f.h']


def write(root, rel, text=''):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def run_check(root):
    run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    lines = run.stdout.splitlines()
    return run.returncode, [l for l in lines if not l.endswith(' problems')], run.stdout + run.stderr


def plant(root, files=(), cmake='', readme=(), rows_out=()):
    """The small tree, with files added, CMake lines appended, README text
    replaced (old, new) and layer-table rows of the given libraries left out."""
    text = README
    for old, new in readme:
        assert old in text, old
        text = text.replace(old, new)
    write(root, 'README.md', text)
    rows = ['| library | folder | uses | Qt |', '|---|---|---|---|']
    rows += ['| `%s` | `src/%s` | — | — |' % (lib, folder) for lib, folder in LIBRARIES.items() if lib not in rows_out]
    write(root, 'docs/ARCHITECTURE.md', '# Architecture\n\n## The layer table\n\n' + '\n'.join(rows) + '\n\nMore.\n')
    write(root, 'src/CMakeLists.txt',
          ''.join('qmx_library(%s %s)\n' % (lib, folder) for lib, folder in LIBRARIES.items()) + cmake)
    for rel in list(SOURCES) + list(files):
        write(root, rel)


LAYOUT = 'missing from the layout table of README.md'


def layer(folder, library=None):
    return '%s: missing from the layer table of docs/ARCHITECTURE.md (library folder %s)' % (folder, library or folder)


CASES = [
    # (name, plant() arguments, problems expected)
    ('clean tree', {}, []),
    ('a folder of no library and no row',
     {'files': ['src/exports/x.cpp']}, ['src/exports: ' + LAYOUT, layer('src/exports')]),
    ('a header-only folder counts',
     {'files': ['src/exports/x.h']}, ['src/exports: ' + LAYOUT, layer('src/exports')]),
    ('a folder without sources does not',
     {'files': ['src/exports/notes.txt', 'src/core/pictures/logo.png']}, []),
    ('a sub-folder of a library that the layout table leaves out',
     {'files': ['src/charts/engine/series-types/line.cpp']}, ['src/charts/engine/series-types: ' + LAYOUT]),
    ('a library of its own in CMake without its row',
     {'files': ['src/modes/shell/s.cpp'], 'cmake': 'qmx_library(qmx_modes_shell modes/shell)\n',
      'readme': [('(`run/<page>/`)', '(`run/<page>/`, `shell/`)')]},
     [layer('src/modes/shell')]),
    ('a library row taken out of the layer table',
     {'rows_out': ['qmx_core_controls']}, [layer('src/core/controls')]),
    ('a row taken out of the layout table, with what it mentions',
     {'readme': [('| `src/core/` | the core; its controls in `controls/` |\n', '')]},
     ['src/core: ' + LAYOUT, 'src/core/controls: ' + LAYOUT]),
    ('a folder the layout table names that does not exist',
     {'readme': [('| `tests/`', '| `src/link/` | the link |\n| `tests/`')]},
     ['src/link: in the layout table of README.md, but no such folder']),
    ('a placeholder stands for any one folder',
     {'files': ['src/modes/run/velocity/v.cpp']}, []),
    ('but not for two',
     {'files': ['src/modes/run/velocity/detail/v.cpp']}, ['src/modes/run/velocity/detail: ' + LAYOUT]),
    ('a mention is relative to its row\'s folder, not to src/',
     {'files': ['src/controls/x.cpp']}, ['src/controls: ' + LAYOUT, layer('src/controls')]),
    ('a mention of a brace row is relative to the part before the braces',
     {'files': ['src/charts/effects/x.cpp'], 'cmake': 'qmx_library(qmx_charts_effects charts/effects)\n'},
     ['src/charts/effects: ' + LAYOUT, layer('src/charts/effects')]),
]


class CheckDocFoldersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def test_planted_trees(self):
        for name, changes, expected in CASES:
            with self.subTest(name):
                root = os.path.join(self.dir.name, name.replace(' ', '_').replace('\'', ''))
                plant(root, **changes)
                rc, problems, output = run_check(root)
                self.assertEqual(sorted(expected), sorted(problems), output)
                self.assertEqual(1 if expected else 0, rc, output)

    def test_a_folder_planted_in_a_copy_of_this_repository(self):
        # The docs and CMake files as they are, one empty header per source
        # folder; then a sub-folder of the chart engine and a new top folder.
        root = os.path.join(self.dir.name, 'copy')
        for rel in ('README.md', os.path.join('docs', 'ARCHITECTURE.md')):
            write(root, rel)
            shutil.copyfile(os.path.join(REPO, rel), os.path.join(root, rel))
        for dirpath, _, files in os.walk(os.path.join(REPO, 'src')):
            rel = os.path.relpath(dirpath, REPO)
            if 'CMakeLists.txt' in files:
                write(root, os.path.join(rel, 'CMakeLists.txt'))
                shutil.copyfile(os.path.join(dirpath, 'CMakeLists.txt'), os.path.join(root, rel, 'CMakeLists.txt'))
            if any(f.endswith(('.cpp', '.h')) for f in files):
                write(root, os.path.join(rel, 'x.h'))
        _, before, _ = run_check(root)
        write(root, 'src/charts/engine/planted_parts/y.h')
        write(root, 'src/planted/z.cpp')
        rc, after, output = run_check(root)
        self.assertEqual(1, rc, output)
        self.assertEqual(sorted(before + ['src/charts/engine/planted_parts: ' + LAYOUT, 'src/planted: ' + LAYOUT,
                                          layer('src/planted')]), sorted(after), output)


if __name__ == '__main__':
    unittest.main()
