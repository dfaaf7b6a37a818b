#!/usr/bin/python3
"""The include knot count of tools/include_knots.py on small planted trees:
a private header counts with the .cpp of its name, so renaming a header of
a knot to _p.h leaves the knot as it was."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'include_knots.py')


def knot_line(files):
    """The tool's line for src/lib of a tree holding files {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        run = subprocess.run([sys.executable, TOOL, '-v', root, 'src/lib'], capture_output=True, text=True)
        return run.stdout.splitlines()


class IncludeKnotsTest(unittest.TestCase):
    def test_knots_by_unit(self):
        # (what, files, expected lines)
        cases = [
            ('a header and the .cpp of another close a knot',
             {'src/lib/a.h': '#include "lib/b.h"\n', 'src/lib/b.h': '', 'src/lib/b.cpp': '#include "lib/a.h"\n'},
             ['src/lib                headers   2, private   0; largest knot 2 units', '    a', '    b']),
            ('the same knot with b private',
             {'src/lib/a.h': '#include "lib/b_p.h"\n', 'src/lib/b_p.h': '', 'src/lib/b.cpp': '#include "lib/a.h"\n'},
             ['src/lib                headers   2, private   1; largest knot 2 units', '    a', '    b']),
            ('a private header beside the public one joins its unit',
             {'src/lib/a.h': '#include "lib/b.h"\n', 'src/lib/b.h': '', 'src/lib/b_p.h': '#include "lib/a.h"\n',
              'src/lib/b.cpp': '#include "lib/b_p.h"\n'},
             ['src/lib                headers   3, private   1; largest knot 2 units', '    a', '    b']),
            ('no way back: no knot',
             {'src/lib/a.h': '#include "lib/b_p.h"\n', 'src/lib/b_p.h': '', 'src/lib/b.cpp': '#include "lib/b_p.h"\n'},
             ['src/lib                headers   2, private   1; largest knot 0 units']),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.assertEqual(expected, knot_line(files))


if __name__ == '__main__':
    unittest.main()
