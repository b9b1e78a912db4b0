#!/usr/bin/env python3
"""Every pointer to a section of a README in the tree names a section that exists.

A pointer is written `(<path>README.md, <the section in double quotes>)` in a comment or a text, its
words possibly running over comment lines; the path is taken from the tree's root,
from src/ or from the pointing file's folder. The section is the start of a heading
of that README. Prints each pointer that names no section and exits 1.
Usage: check_readme_pointers.py <tree root>
"""
import os
import re
import sys

POINTER = re.compile(r'([\w./-]*README\.md),\s*"([^"]+)"')
# A comment's leader at the start of a continued line.
LEADER = re.compile(r'\n[ \t]*(?://|--|#|\*)?[ \t]*')
FOLDERS = ("src", "db", "scripts", "tools", "tests", "bench", "cmake", "html")
# tests/layering: the checkers, whose own tests hold sample pointers.
SKIP = {"node_modules", "build", ".git", "layering"}


def headings(readme):
    with open(readme, encoding="utf-8") as f:
        return [re.sub(r"^#+\s*", "", line).strip() for line in f if line.startswith("#")]


def resolve(root, pointing_file, path):
    for base in (root, os.path.join(root, "src"), os.path.dirname(pointing_file)):
        candidate = os.path.normpath(os.path.join(base, path))
        if os.path.isfile(candidate):
            return candidate
    return None


def pointers(text):
    """(path, section) of every pointer; a section that runs over lines is joined."""
    return [(m.group(1), re.sub(r"\s+", " ", m.group(2)).strip()) for m in POINTER.finditer(LEADER.sub(" ", text))]


def check(root):
    faults = []
    for folder in FOLDERS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in SKIP]
            for name in files:
                path = os.path.join(top, name)
                try:
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                except (UnicodeDecodeError, OSError):
                    continue
                if "README.md" not in text:
                    continue
                for readme, section in pointers(text):
                    target = resolve(root, path, readme)
                    where = os.path.relpath(path, root)
                    if target is None:
                        faults.append('%s: %s does not exist' % (where, readme))
                    elif not any(h.startswith(section) for h in headings(target)):
                        faults.append('%s: %s has no section "%s"' % (where, readme, section))
    return faults


def main():
    faults = check(sys.argv[1])
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
