#!/usr/bin/env python3
"""No function of the console's sources is longer than MAX_LINES lines, unless it
is a data table (its body a braced list of rows) or named, with its reason, in
long_functions_allowed.txt beside this script. Function extents come from
universal-ctags. Usage: check_function_length.py TOP [DIR ...] (DIRs relative to
TOP, default src and tools); exit status 0 when every function fits."""
import os
import re
import shutil
import subprocess
import sys

MAX_LINES = 150
# Lines of a data table's body: a braced row ("{...},"), a blank or a comment.
ROW = re.compile(r"^\s*(\{.*\}\s*,?\s*(//.*)?|//.*|)$")
# Lines of a table's frame besides its rows: the signature, the braces, "return {"
# or "static const T rows[] = {", "};", and a few more.
FRAME_LINES = 8
ALLOWED = os.environ.get("FUNCTION_LENGTH_ALLOWED") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "long_functions_allowed.txt")


def allowed_list(path):
    """'path scope::name' -> reason; each entry must give a reason after '#'."""
    entries, bad = {}, []
    if not os.path.exists(path):
        return entries, bad
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            name, _, reason = text.partition("#")
            if not reason.strip() or len(name.split()) != 2:
                bad.append(f"{path}:{n}: an entry is 'path scope::name  # reason'")
                continue
            entries[" ".join(name.split())] = reason.strip()
    return entries, bad


def functions(top, dirs):
    """(path, first line, last line, qualified name) of each function definition."""
    ctags = shutil.which("ctags")
    if not ctags:
        sys.exit("check_function_length: universal-ctags is not installed (scripts/deps)")
    cmd = [ctags, "-R", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "-x",
           "--_xformat=%{line}\t%{end}\t%{input}\t%{scope}\t%{name}"] + dirs
    done = subprocess.run(cmd, cwd=top, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"check_function_length: ctags failed: {done.stderr.strip()}")
    for line in done.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) != 5 or not parts[0].isdigit() or not parts[1].isdigit():
            continue
        first, last, path, scope, name = int(parts[0]), int(parts[1]), parts[2], parts[3], parts[4]
        qualified = f"{scope}::{name}" if scope and scope != "-" else name
        yield path, first, last, qualified


def is_data_table(lines):
    """A body of rows: every line but a few of its frame is a row, blank or comment."""
    others = sum(1 for line in lines if not ROW.match(line))
    return others <= FRAME_LINES


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    top = argv[1]
    dirs = argv[2:] or [d for d in ("src", "tools") if os.path.isdir(os.path.join(top, d))]
    allowed, problems = allowed_list(ALLOWED)
    seen = set()
    for path, first, last, name in sorted(functions(top, dirs)):
        length = last - first
        if length <= MAX_LINES:
            continue
        key = f"{path} {name}"
        if key in allowed:
            seen.add(key)
            continue
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            body = f.read().splitlines()[first - 1:last]
        if is_data_table(body):
            continue
        problems.append(f"{path}:{first}: {name} is {length} lines (at most {MAX_LINES}): "
                        "split it by what each part does")
    for key in sorted(set(allowed) - seen):
        problems.append(f"{ALLOWED}: '{key}' is no longer a long function: take it off the list")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
