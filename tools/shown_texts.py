#!/usr/bin/python3
"""What a program shows on the screen, read from its accessibility tree.

    shown_texts.py texts PID [--skip TITLE]... [--check LANGUAGE_FOLDER ALLOW_LIST_SOURCE] [--shown pl]
    shown_texts.py find PID ROLE TEXT
    shown_texts.py seek PID WHAT TITLE ROLE TEXT

"texts" prints one line per shown object ("role: text") of the program with
process id PID: window titles, buttons, tabs, check boxes, menu titles and
items, list entries and edits. Only what the toolkit reports as showing
counts, so a page hidden behind another one or a closed menu is left out;
a window whose title is a --skip TITLE is left out as well. Controls that
paint their own text (labels, panel captions, status bars) are no objects
of the tree and are not seen here.

With --check, the words of those texts are checked: a word is Polish when
it carries a Polish letter, or when the Polish language file uses it and
the English one does not. Words written alike in both languages are those
of the set `kSameInBothLanguages` in ALLOW_LIST_SOURCE (the language test's
allow-list); words in capitals and single letters are abbreviations and
symbols. Each Polish word is printed as "POLISH: word  (role: text)", each
other word that no language file uses as "UNKNOWN: word  (role: text)"
(data, or a text missing from both files); the exit status is 1 when a
Polish word is shown. With --shown pl the screens are to be Polish: a word
the English language file uses and the Polish one does not (and that has
no Polish letter) is printed as "ENGLISH: word  (role: text)" and fails
the check instead.

"find" prints the screen position "x y" of the middle of the first shown
object with that role ("push button", "page tab", "menu item", "check
box", ...) whose text is TEXT, ignoring "&", a trailing "..." or "…" and a
menu item's shortcut; the exit status is 1 when there is none.

"seek" looks only in the windows whose title starts with TITLE (an editor
holds buttons the main window has too); WHAT "find" prints the middle "x y"
as above, "state" prints "enabled" or "disabled", "checked" prints "checked"
or "unchecked".

Needs the accessibility bus (at-spi-bus-launcher) and the program started
with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
"""
import glob
import re
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

POLISH_LETTERS = set("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ")
WORD = re.compile(r"[A-Za-z\u00B5\u00C0-\u024F\u0370-\u03FF]+")


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def node_texts(node):
    texts = []
    name = node.get_name() or ""
    if name:
        texts.append(name)
    try:
        count = Atspi.Text.get_character_count(node)
        content = Atspi.Text.get_text(node, 0, count) if count > 0 else ""
    except Exception:
        content = ""
    if content and content != name:
        texts.append(content)
    return texts


def shown(node):
    try:
        states = node.get_state_set()
    except Exception:
        return False
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def walk(node, visit, depth=0):
    """Calls visit(node) for each shown object below and including node."""
    if depth > 60 or not shown(node):
        return
    visit(node)
    try:
        count = node.get_child_count()
    except Exception:
        return
    # Large tables and lists: their first cells stand for the rest.
    for i in range(min(count, 400)):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, visit, depth + 1)


def windows(app, skip=()):
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and (window.get_name() or "") not in skip:
            yield window


def language_words(path):
    words = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if "=" in line and not line.startswith(("[", ";")):
                words.update(WORD.findall(line.split("=", 1)[1]))
    return words


def allow_list(source):
    text = open(source, encoding="utf-8").read()
    block = re.search(r"kSameInBothLanguages\s*=\s*\{(.*?)\};", text, re.S)
    if not block:
        sys.exit(f"shown_texts: no kSameInBothLanguages in {source}")
    return {
        literal.encode("latin-1", "backslashreplace").decode("unicode_escape")
        for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', block.group(1))
    }


def check_words(texts, folder, source, shown="en"):
    polish, english = set(), set()
    for path in glob.glob(folder + "/*.lng"):
        ident = re.search(r"^Id_Jezyk=(\w+)", open(path, encoding="utf-8", errors="replace").read(), re.M)
        if ident and ident.group(1) == "pl":
            polish = language_words(path)
        elif ident and ident.group(1) == "en":
            english = language_words(path)
    if not polish or not english:
        sys.exit(f"shown_texts: no Polish or no English language file in {folder}")
    same = allow_list(source)
    found, unknown = [], []
    for role, text in texts:
        for word in WORD.findall(text):
            if len(word) == 1 or (word[0].isascii() and word == word.upper()) or word in same:
                continue
            is_polish = POLISH_LETTERS & set(word) or (word in polish and word not in english)
            if shown == "pl":
                if not is_polish and word in english and word not in polish:
                    found.append((word, role, text))
                elif word not in polish and word not in english:
                    unknown.append((word, role, text))
            elif is_polish:
                found.append((word, role, text))
            elif word not in english:
                unknown.append((word, role, text))
    return found, unknown


def plain(text):
    # A menu item's name carries its shortcut after a tab.
    text = text.split("\t", 1)[0].replace("&", "").strip()
    for tail in ("...", "\u2026"):
        if text.endswith(tail):
            text = text[: -len(tail)].rstrip()
    return text


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("texts", "find", "seek"):
        sys.exit(__doc__)
    pid = int(sys.argv[2])
    app = find_application(pid)
    if app is None:
        sys.exit(f"shown_texts: no accessible application with process id {pid}")
    if sys.argv[1] == "seek":
        if len(sys.argv) != 7:
            sys.exit(__doc__)
        what, title, role, wanted = sys.argv[3], sys.argv[4], sys.argv[5], plain(sys.argv[6])
        hits = []

        def visit(node):
            if not hits and node.get_role_name() == role and plain(node.get_name() or "") == wanted:
                hits.append(node)

        for window in windows(app):
            if (window.get_name() or "").startswith(title):
                walk(window, visit)
        if not hits:
            sys.exit(1)
        states = hits[0].get_state_set()
        if what == "state":
            print("enabled" if states.contains(Atspi.StateType.ENABLED) else "disabled")
        elif what == "checked":
            print("checked" if states.contains(Atspi.StateType.CHECKED) else "unchecked")
        else:
            box = hits[0].get_extents(Atspi.CoordType.SCREEN)
            print(f"{box.x + box.width // 2} {box.y + box.height // 2}")
        return
    if sys.argv[1] == "find":
        role, wanted = sys.argv[3], plain(sys.argv[4])
        hits = []

        def visit(node):
            if not hits and node.get_role_name() == role and plain(node.get_name() or "") == wanted:
                box = node.get_extents(Atspi.CoordType.SCREEN)
                hits.append(f"{box.x + box.width // 2} {box.y + box.height // 2}")

        for window in windows(app):
            walk(window, visit)
        if not hits:
            sys.exit(1)
        print(hits[0])
        return
    args = sys.argv[3:]
    skip, check, language = [], None, "en"
    while args:
        if args[0] == "--skip" and len(args) >= 2:
            skip.append(args[1])
            args = args[2:]
        elif args[0] == "--check" and len(args) >= 3:
            check = (args[1], args[2])
            args = args[3:]
        elif args[0] == "--shown" and len(args) >= 2 and args[1] in ("en", "pl"):
            language = args[1]
            args = args[2:]
        else:
            sys.exit(__doc__)
    texts = []

    def collect(node):
        role = node.get_role_name()
        texts.extend((role, t.replace("\n", " | ")) for t in node_texts(node))

    for window in windows(app, skip):
        walk(window, collect)
    for role, text in texts:
        print(f"{role}: {text}")
    if check:
        found, unknown = check_words(texts, *check, shown=language)
        for word, role, text in unknown:
            print(f"UNKNOWN: {word}  ({role}: {text})")
        label = "ENGLISH" if language == "pl" else "POLISH"
        for word, role, text in found:
            print(f"{label}: {word}  ({role}: {text})")
        sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
