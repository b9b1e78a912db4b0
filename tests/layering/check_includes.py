#!/usr/bin/env python3
"""Checks the include graph of src/: every project header is included with its
folder ("core/db/untDM.h"), no library includes a header of a library above it, and
no feature library includes a header of another one (what two of them share
belongs to the window kit or below).
The main window reaches the windows below it through the registries of core, so
src/mainwindow holds no hook header (*Hook.h) for them to be installed through.

Usage: check_includes.py SRC_DIR
"""
import os
import re
import sys

# Bottom to top. A folder may include its own headers and those of the folders
# before it in this list; libraries on one level do not include each other.
LEVELS = [
    ["foundation"],
    ["core"],
    ["centrelink"],
    ["mapview"],
    ["windowkit"],
    ["control", "intersection", "plans", "transfer", "history", "network"],
    ["mainwindow"],
]
# The start-up road (coreapp) lives in core/ but stands above the window kit.
APP_START = {"core/login/untStartup.h", "core/login/untLogin.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def level_of(folder):
    for i, names in enumerate(LEVELS):
        if folder in names:
            return i
    return None


def main(src):
    problems = []
    for root, _dirs, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            folder = rel.split(os.sep)[0] if os.sep in rel else ""
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                if inc.endswith(".moc"):
                    continue  # the meta-object compiler's output of this file
                if "/" not in inc:
                    problems.append(f"{rel}: bare include \"{inc}\"")
                    continue
                target = inc.split("/")[0]
                if not os.path.exists(os.path.join(src, inc)):
                    continue  # not a project header (generated or external)
                if folder == "":
                    continue  # main.cpp composes everything
                mine, theirs = level_of(folder), level_of(target)
                if mine is None or theirs is None:
                    problems.append(f"{rel}: folder outside the known layers ({folder} -> {target})")
                elif theirs == mine and target != folder:
                    problems.append(f"{rel}: {folder} includes {inc} of a library beside it")
                elif theirs > mine:
                    problems.append(f"{rel}: {folder} includes {inc} of a library above it")
                elif inc in APP_START and rel.replace(os.sep, "/") not in (
                        "core/login/untStartup.cpp", "core/login/untLogin.cpp", "core/login/untStartup.h", "core/login/untLogin.h"):
                    if folder in ("foundation", "core"):
                        problems.append(f"{rel}: {folder} includes the application start {inc}")
    main_dir = os.path.join(src, "mainwindow")
    if os.path.isdir(main_dir):
        for name in sorted(os.listdir(main_dir)):
            if name.endswith("Hook.h"):
                problems.append(f"mainwindow/{name}: a hook header; the library of the window registers it itself")
    for p in problems:
        print(p)
    print(f"{len(problems)} include problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
