#!/usr/bin/python3
"""Checks that the window-free libraries name no window: no identifier of
their code (comments and string literals left out) holds a word of the
window system (ProcessMessages, Beep, Click, Application, Sender, Button or
Form as a word of its own). The evaluation returns values or takes a
callback; the page does the window's part.
Prints every finding and exits 1 when there is any."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
FOLDERS = ('src/evaluation',)
WINDOW_WORD = re.compile(r'ProcessMessages|Beep|Click|Application|Sender|Button|Form(?![a-z])')
IDENTIFIER = re.compile(r'\b[A-Za-z_][A-Za-z0-9_]*\b')


def code_of(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def main():
    findings = []
    checked = 0
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, name)
                checked += 1
                with open(path, encoding='utf-8', errors='replace') as f:
                    lines = code_of(f.read()).splitlines()
                for number, line in enumerate(lines, 1):
                    for word in IDENTIFIER.findall(line):
                        if WINDOW_WORD.search(word):
                            findings.append('%s:%d: %s' % (os.path.relpath(path, ROOT), number, word))
    for finding in findings:
        print(finding)
    print('%d files checked, %d window words' % (checked, len(findings)))
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main())
