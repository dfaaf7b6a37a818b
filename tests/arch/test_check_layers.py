#!/usr/bin/python3
"""The layer check run on small planted trees: a clean one passes, and each
planted fault (a cycle written consistently in the table, the includes and
CMake; an upward use; a private header included from outside its library)
is reported by name."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')

DIAGRAM = """\
```
app                   the program
engine  link          an engine and a link
core                  the core
rtl                   the runtime
```
"""

# {library: (folder, uses)}; every library is window-free.
LIBRARIES = {
    'qmx_rtl': ('rtl', []),
    'qmx_core': ('core', ['qmx_rtl']),
    'qmx_link': ('link', ['qmx_core', 'qmx_rtl']),
    'qmx_engine': ('engine', ['qmx_core']),
    'qmx_app': ('app', ['qmx_engine', 'qmx_link', 'qmx_core', 'qmx_rtl']),
}


class PlantedTree:
    """A tree the checker accepts: each library has one header that
    includes one header of every library it uses, its CMake line links the
    same, and the engine has a private header its own source includes."""

    def __init__(self, root, libraries=None):
        self.root = root
        self.libraries = dict(libraries or LIBRARIES)

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)

    def build(self):
        rows = ['| library | folder | uses | Qt |', '|---|---|---|---|']
        cmake = []
        for lib, (folder, uses) in self.libraries.items():
            rows.append('| `%s` | `src/%s` | %s | — |' %
                        (lib, folder, ' '.join('`%s`' % u for u in uses) or '—'))
            cmake.append('qmx_library(%s %s %s)' % (lib, folder, ' '.join(uses)))
            name = folder.replace('/', '_')
            includes = ''.join('#include "%s/%s.h"\n' % (self.libraries[u][0], self.libraries[u][0].replace('/', '_'))
                               for u in uses)
            self.write('src/%s/%s.h' % (folder, name), '#pragma once\n' + includes)
            self.write('src/%s/%s.cpp' % (folder, name), '#include "%s/%s.h"\n' % (folder, name))
        self.write('src/engine/draw_p.h', '#pragma once\n')
        self.write('src/engine/draw.cpp', '#include "engine/draw_p.h"\n#include "engine/engine.h"\n')
        self.write('tests/engine/test_draw.cpp', '#include "engine/draw_p.h"\n')
        self.write('src/CMakeLists.txt', '\n'.join(cmake) + '\n')
        self.write('docs/ARCHITECTURE.md', '# Architecture\n\n' + DIAGRAM + '\n## The layer table\n\n' +
                   '\n'.join(rows) + '\n\nText after the table.\n')
        return self

    def check(self):
        run = subprocess.run([sys.executable, CHECKER, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def tree(self, **changes):
        libraries = dict(LIBRARIES)
        libraries.update(changes)
        return PlantedTree(self.dir.name, libraries).build()

    def assertProblems(self, tree, expected):
        rc, lines = tree.check()
        problems = [l for l in lines if not l.endswith(' problems')]
        self.assertEqual(sorted(expected), sorted(problems), '\n'.join(lines))
        self.assertEqual(1 if expected else 0, rc)

    def test_clean_tree_passes(self):
        rc, lines = self.tree().check()
        self.assertEqual(0, rc, '\n'.join(lines))
        self.assertTrue(lines[-1].endswith(' 0 problems'), lines)

    def test_cycle_written_consistently_everywhere(self):
        # core uses link and link uses core: table, includes and CMake agree.
        tree = self.tree(qmx_core=('core', ['qmx_link', 'qmx_rtl']))
        self.assertProblems(tree, [
            'qmx_core: uses qmx_link, which is not below it in the layer diagram',
            'the layer table has a cycle: qmx_core -> qmx_link -> qmx_core',
        ])

    def test_cycle_within_one_line_of_the_diagram(self):
        tree = self.tree(qmx_engine=('engine', ['qmx_link', 'qmx_core']),
                         qmx_link=('link', ['qmx_engine', 'qmx_core', 'qmx_rtl']))
        self.assertProblems(tree, [
            'qmx_engine: uses qmx_link, which is not below it in the layer diagram',
            'qmx_link: uses qmx_engine, which is not below it in the layer diagram',
            'the layer table has a cycle: qmx_engine -> qmx_link -> qmx_engine',
        ])

    def test_each_cycle_reported_once(self):
        # rtl uses link: back to link directly, and to core through link.
        tree = self.tree(qmx_rtl=('rtl', ['qmx_link']))
        self.assertProblems(tree, [
            'qmx_rtl: uses qmx_link, which is not below it in the layer diagram',
            'the layer table has a cycle: qmx_core -> qmx_rtl -> qmx_link -> qmx_core',
            'the layer table has a cycle: qmx_link -> qmx_rtl -> qmx_link',
        ])

    def test_upward_use_without_cycle(self):
        # The engine uses the program above it; nothing uses it back.
        tree = self.tree(qmx_app=('app', ['qmx_link', 'qmx_core', 'qmx_rtl']),
                         qmx_engine=('engine', ['qmx_app', 'qmx_core']))
        self.assertProblems(tree, ['qmx_engine: uses qmx_app, which is not below it in the layer diagram'])

    def test_library_outside_the_diagram(self):
        tree = self.tree(qmx_tools=('tools', ['qmx_rtl']))
        self.assertProblems(tree, ['qmx_tools: folder src/tools is in no line of the layer diagram'])

    def test_sub_folder_takes_the_line_of_its_parent(self):
        tree = self.tree(qmx_engine_extra=('engine/extra', ['qmx_core']))
        self.assertProblems(tree, [])

    def test_private_header_of_the_engine_from_outside(self):
        tree = self.tree()
        tree.write('src/app/view.cpp', '#include "engine/draw_p.h"\n')
        tree.write('tests/app/test_view.cpp', '#include "engine/draw_p.h"\n')
        tree.write('bench/bench_draw.cpp', '#include "engine/draw_p.h"\n')
        tree.write('fuzz/fuzz_draw.cpp', '#include "engine/draw_p.h"\n')
        self.assertProblems(tree, [
            'src/app/view.cpp: private header engine/draw_p.h of qmx_engine',
            'tests/app/test_view.cpp: private header engine/draw_p.h of qmx_engine',
            'bench/bench_draw.cpp: private header engine/draw_p.h of qmx_engine',
            'fuzz/fuzz_draw.cpp: private header engine/draw_p.h of qmx_engine',
        ])

    def test_private_header_from_its_library_benchmark_folder(self):
        # A benchmark of the engine's parts sits in bench/engine/; one of
        # another library's folder may not reach in.
        tree = self.tree()
        tree.write('bench/engine/bench_draw.cpp', '#include "engine/draw_p.h"\n')
        tree.write('bench/app/bench_view.cpp', '#include "engine/draw_p.h"\n')
        self.assertProblems(tree, ['bench/app/bench_view.cpp: private header engine/draw_p.h of qmx_engine'])

    def test_private_header_from_a_public_header_of_its_library(self):
        tree = self.tree()
        tree.write('src/engine/engine.h', '#pragma once\n#include "core/core.h"\n#include "engine/draw_p.h"\n')
        self.assertProblems(tree, ['src/engine/engine.h: public header includes the private header engine/draw_p.h'])

    def test_private_header_from_a_private_header_of_its_library(self):
        tree = self.tree()
        tree.write('src/engine/detail_p.h', '#pragma once\n#include "engine/draw_p.h"\n')
        self.assertProblems(tree, [])


    def file_set_tree(self, name, diagram_line=True):
        """The planted tree with the expressions as a library of their own
        among the engine's files (src/engine/expr_{eval,funcs}*), which the
        engine uses; in a line of the diagram of its own, below the engine."""
        tree = PlantedTree(os.path.join(self.dir.name, name)).build()
        tree.write('src/engine/expr_eval.h', '#pragma once\n#include "rtl/rtl.h"\n')
        tree.write('src/engine/expr_eval_p.h', '#pragma once\n')
        tree.write('src/engine/expr_eval.cpp', '#include "engine/expr_eval.h"\n#include "engine/expr_eval_p.h"\n')
        tree.write('src/engine/expr_funcs.cpp', '#include "engine/expr_eval.h"\n')
        tree.write('src/engine/engine.h', '#pragma once\n#include "engine/expr_eval.h"\n#include "core/core.h"\n')
        cmake = os.path.join(tree.root, 'src/CMakeLists.txt')
        with open(cmake, encoding='utf-8') as f:
            text = f.read().replace('qmx_library(qmx_engine engine qmx_core)',
                                    'qmx_library(qmx_engine engine qmx_expr qmx_core)')
        tree.write('src/CMakeLists.txt', text + 'add_library(qmx_expr STATIC engine/expr_eval.cpp engine/expr_funcs.cpp)\n'
                   'target_link_libraries(qmx_expr PUBLIC qmx_rtl)\n')
        arch = os.path.join(tree.root, 'docs/ARCHITECTURE.md')
        with open(arch, encoding='utf-8') as f:
            text = f.read().replace('| `qmx_engine` | `src/engine` | `qmx_core` |',
                                    '| `qmx_engine` | `src/engine` | `qmx_expr` `qmx_core` |')
        if diagram_line:
            text = text.replace('core                  the core\n',
                                'engine/expr_{eval,funcs}*   the expressions\ncore                  the core\n')
        text = text.replace('\n\nText after the table.',
                            '\n| `qmx_expr` | `src/engine/expr_{eval,funcs}*` | `qmx_rtl` | — |\n\nText after the table.')
        with open(arch, 'w', encoding='utf-8') as f:
            f.write(text)
        return tree

    def test_files_of_a_folder_as_a_library_of_their_own(self):
        # Each case: a change to the planted tree and the problems expected.
        def upward(tree):
            tree.write('src/engine/expr_funcs.cpp', '#include "engine/expr_eval.h"\n#include "engine/engine.h"\n')

        def private_from_the_folder_library(tree):
            tree.write('src/engine/draw.cpp', '#include "engine/draw_p.h"\n#include "engine/expr_eval_p.h"\n')

        def pattern_matching_nothing(tree):
            os.remove(os.path.join(tree.root, 'src/engine/expr_eval.h'))
            os.remove(os.path.join(tree.root, 'src/engine/expr_eval_p.h'))
            os.remove(os.path.join(tree.root, 'src/engine/expr_eval.cpp'))
            os.remove(os.path.join(tree.root, 'src/engine/expr_funcs.cpp'))
            tree.write('src/engine/engine.h', '#pragma once\n#include "core/core.h"\n')

        used = "['qmx_engine', 'qmx_rtl']"
        cases = [
            ('clean', None, True, []),
            ('upward', upward, True, [
                'src/engine/expr_funcs.cpp: includes engine/engine.h of qmx_engine, which qmx_expr may not use',
                "qmx_expr: the table says it uses ['qmx_rtl'], its sources include " + used,
                "qmx_expr: links ['qmx_rtl'], its sources include " + used,
            ]),
            ('private', private_from_the_folder_library, True,
             ['src/engine/draw.cpp: private header engine/expr_eval_p.h of qmx_expr']),
            ('no_line', None, False, ['qmx_engine: uses qmx_expr, which is not below it in the layer diagram']),
            ('no_file', pattern_matching_nothing, True, ['qmx_expr: no file matches src/engine/expr_{eval,funcs}*',
                "qmx_engine: the table says it uses ['qmx_core', 'qmx_expr'], its sources include ['qmx_core']",
                "qmx_engine: links ['qmx_core', 'qmx_expr'], its sources include ['qmx_core']"]),
        ]
        for name, change, diagram_line, expected in cases:
            with self.subTest(name):
                tree = self.file_set_tree(name, diagram_line)
                if change:
                    change(tree)
                self.assertProblems(tree, expected)


REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))


class RealTreeTest(unittest.TestCase):
    """The chart engine's private headers in a copy of this repository: a
    sibling chart library, a page and a test of another folder may not
    include one; the engine's own tests may."""

    def test_outside_include_of_a_chart_engine_private_header(self):
        with tempfile.TemporaryDirectory() as root:
            for top in ('src', 'tests', 'examples', 'bench', 'fuzz', 'docs'):
                shutil.copytree(os.path.join(REPO, top), os.path.join(root, top),
                                ignore=shutil.ignore_patterns('*.png', '*.lng', '*.qmx', '*.bin'))
            private = sorted(n for n in os.listdir(os.path.join(root, 'src/charts/engine')) if n.endswith('_p.h'))
            self.assertIn('chart_mouse_p.h', private)
            planted = {
                'src/charts/series/planted.cpp': 'charts/engine/chart_mouse_p.h',
                'src/modes/pages/planted.cpp': 'charts/engine/labels_list_p.h',
                'tests/charts/editor/test_planted.cpp': 'charts/engine/db_chart_p.h',
                'tests/charts/engine/test_planted.cpp': 'charts/engine/db_chart_p.h',
            }
            for rel, inc in planted.items():
                with open(os.path.join(root, rel), 'w', encoding='utf-8') as f:
                    f.write('#include "%s"\n' % inc)
            run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
            problems = [l for l in run.stdout.splitlines() if not l.endswith(' problems')]
            self.assertEqual(sorted([
                'src/charts/series/planted.cpp: private header charts/engine/chart_mouse_p.h of qmx_charts_engine',
                'src/modes/pages/planted.cpp: private header charts/engine/labels_list_p.h of qmx_charts_engine',
                'tests/charts/editor/test_planted.cpp: private header charts/engine/db_chart_p.h of qmx_charts_engine',
            ]), sorted(problems), run.stdout)
            self.assertEqual(1, run.returncode)


if __name__ == '__main__':
    unittest.main()
