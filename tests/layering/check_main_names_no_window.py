#!/usr/bin/env python3
"""Checks that the main window knows no window of a feature library: no file in
src/mainwindow names a class that a feature library's header declares (in code or
in a string; comments may speak of them), and the only headers of a feature
library it includes are registration headers (*Windows.h) that declare no class.
The main window gets its windows from the descriptors the libraries register.

Usage: check_main_names_no_window.py SRC_DIR
"""
import os
import re
import sys

FEATURE = ["control", "intersection", "plans", "transfer", "history", "network"]
SOURCES = (".h", ".cpp")

CLASS = re.compile(r"^\s*(?:class|struct)\s+(?:[A-Z_]+\s+)?(T\w+)\b[^;]*$", re.M)
# A class with its bases ("class TfrmX : public TfrmBase").
BASES = re.compile(r"^\s*class\s+(?:[A-Z_]+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]+)", re.M)
# Where every window starts.
QT_WINDOWS = {"QWidget", "QDialog", "QMainWindow", "QFrame", "QTabWidget", "QScrollArea", "QGroupBox",
              "QSplitter", "QStackedWidget", "QLabel"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(\w+)/([^"]+)"', re.M)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
TOKEN = re.compile(r"\bT\w+\b")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def window_classes(src):
    """Every class of src/ that is a window (a widget or derived from one)."""
    bases = {}
    for top, _dirs, files in os.walk(src):
        for name in files:
            if name.endswith(".h"):
                for cls, base_list in BASES.findall(read(os.path.join(top, name))):
                    names = re.findall(r"(?:public|protected|private)?\s*([\w:]+)", base_list)
                    bases.setdefault(cls, set()).update(n.split("::")[-1] for n in names if n)
    windows = set()
    changed = True
    while changed:
        changed = False
        for cls, of in bases.items():
            if cls not in windows and (of & QT_WINDOWS or of & windows):
                windows.add(cls)
                changed = True
    return windows


def feature_classes(src):
    """Every window class a feature library's header declares, with the header."""
    windows = window_classes(src)
    classes = {}
    for lib in FEATURE:
        folder = os.path.join(src, lib)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(".h"):
                for cls in CLASS.findall(read(os.path.join(folder, name))):
                    if cls in windows:
                        classes.setdefault(cls, f"{lib}/{name}")
    return classes


def main(src):
    classes = feature_classes(src)
    problems = []
    folder = os.path.join(src, "mainwindow")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(SOURCES):
            continue
        rel = f"mainwindow/{name}"
        text = read(os.path.join(folder, name))
        for lib, header in INCLUDE.findall(text):
            if lib not in FEATURE:
                continue
            path = os.path.join(src, lib, header)
            declared = CLASS.findall(read(path)) if os.path.exists(path) else []
            if not header.endswith("Windows.h"):
                problems.append(f"{rel} includes {lib}/{header}: only a registration header (*Windows.h)")
            elif declared:
                problems.append(f"{rel} includes {lib}/{header}, which declares {', '.join(declared)}")
        code = COMMENT.sub(" ", text)
        named = sorted({t for t in TOKEN.findall(code) if t in classes})
        for cls in named:
            problems.append(f"{rel} names {cls} ({classes[cls]}): open it through its descriptor's action")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} place(s) where the main window names a window of a library")
        return 1
    print(f"the main window names none of the {len(classes)} window classes of the feature libraries")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
