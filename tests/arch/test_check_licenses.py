#!/usr/bin/python3
"""check_licenses.py on planted licence pages, against /bin/ls (libc,
libselinux and PCRE2 on Debian 12): the full page passes, a missing row and a
stale row are each reported."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check_licenses.py')

PAGE = """# Licences

## Linked into the `qmx` program

### Named on the link lines

| library | Debian package | linked by | licence |
|---|---|---|---|
| GNU C library | `libc6` | every program | LGPL-2.1-or-later |
{extra}
### Pulled in by those

| library | Debian package | brought by | licence |
|---|---|---|---|
| SELinux library | `libselinux1` | libc | public domain |
| PCRE2 | `libpcre2-8-0` | libselinux | BSD-3-Clause |

## Tests

| tool | Debian package | used by | licence |
|---|---|---|---|
| GoogleTest | `libgtest-dev` | tests | BSD-3-Clause |
"""

CASES = [
    # (name, page text, exit code, text the output must hold)
    ('every package named', PAGE.format(extra=''), 0, '3 libraries from 3 packages'),
    ('a linked package missing', PAGE.format(extra='').replace('`libpcre2-8-0`', 'PCRE2'), 1,
     'linked but not in docs/LICENSES.md: libpcre2-8-0'),
    ('a stale row', PAGE.format(extra='| zlib | `zlib1g` | Qt | Zlib |\n'), 1,
     'in docs/LICENSES.md but no longer linked: zlib1g'),
    ('test tools are not linked packages', PAGE.format(extra='').replace('`libc6`', 'libc'), 1,
     'linked but not in docs/LICENSES.md: libc6'),
]


def run(page):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'LICENSES.md'), 'w', encoding='utf-8') as f:
            f.write(page)
        return subprocess.run([sys.executable, CHECK, root, '/bin/ls'], capture_output=True, text=True)


def main():
    failures = 0
    for name, page, code, expected in CASES:
        out = run(page)
        if out.returncode != code or expected not in out.stdout:
            failures += 1
            print('FAIL %s: exit %d, output:\n%s%s' % (name, out.returncode, out.stdout, out.stderr))
        else:
            print('ok   ' + name)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
