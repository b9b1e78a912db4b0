#!/usr/bin/env python3
"""Every statement in src/ that writes a table goes through the grid kit's check of
the rows another console touched, or is named in writers_outside_the_rule.txt with
its reason.

A writing statement is a text that begins UPDATE, DELETE, INSERT, REPLACE or MERGE
(written in one literal or in literals joined across lines), or a call of the kit's
helpers that write by themselves (InsertRowsOrThrow, ExecForKeysOrThrow,
MultiRowInsertSql, UpsertSql). It goes through the rule when the function holding
it runs its statements with ExecSqlOrThrow (which checks each changed row of a grid
save against the stored row) and runs none itself (QSqlQuery's exec or prepare, the
helpers above); a function that only makes statement texts (returns them) goes
through the rule when every function that calls it does.

The list names writers that are no operator's edit of rows a window shows: event
rows, histories, logs, the road network's own checked save, a login's bookmarks. A
line is "path::function<TAB>reason" (a function of that file) or "path<TAB>reason"
(every writer of the file); a line naming no writer is an error too, so the list
does not outlive its code.

Usage: check_writers.py <src folder> [<list>]
Prints each writer outside the rule and each stale line of the list; exits 1 when any.
"""
import os
import re
import sys

WRITE = re.compile(r'^\s*(UPDATE\s+[`"\w%]|DELETE\s+(FROM\s+)?[`"\w%]|INSERT\s+(IGNORE\s+)?INTO\b|REPLACE\s+INTO\b|MERGE\s+INTO\b)',
                   re.IGNORECASE)
HELPERS = ("InsertRowsOrThrow", "ExecForKeysOrThrow", "MultiRowInsertSql", "UpsertSql")
HELPER_CALL = re.compile(r'\b(' + '|'.join(HELPERS) + r')\s*\(')
CHECKED_RUN = re.compile(r'\bExecSqlOrThrow\s*\(')
OWN_RUN = re.compile(r'(\.|->)\s*(exec|prepare|execBatch)\s*\(|\b(' + '|'.join(HELPERS[:2]) + r')\s*\(')
# a call of a free function (not a member of an object, not qualified)
FREE_CALL = re.compile(r'(?<![.\w>:])(\w+)\s*\(')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# the kit's own definitions of its runners and helpers
KIT = {"src/core/grid/GridSave.cpp", "src/core/db/SqlDialect.cpp"}


def strip_comments(text):
    """The text with comments blanked (strings kept), same length and lines."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' and not text.startswith('R"', i - 1):
            m = STRING.match(text, i)
            j = m.end() if m else i + 1
            out.append(text[i:j])
            i = j
        elif c == "'":
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(text, i)
            j = m.end() if m else i + 1
            out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


SIGNATURE = re.compile(r'([A-Za-z_][\w:<>,\s\*&~]*?)\b((?:\w+::)*~?\w+)\s*\(([^;{}]*)\)\s*(?:const\s*)?(?:override\s*)?'
                       r'(?:noexcept\s*)?(?:->\s*[\w:<>\s\*&]+)?\s*(?::[^{;]*)?$', re.S)


def functions(text):
    """(name, start, end) of each function body at namespace level (braces counted
    outside strings; a body opened after a signature)."""
    out = []
    depth_stack = []  # (kind, start, name)
    i, n = 0, len(text)
    last = 0  # end of the last statement or block at the level
    while i < n:
        c = text[i]
        if c == '"':
            m = STRING.match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == "'":
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == "{":
            in_function = any(k == "f" for k, _, _ in depth_stack)
            kind, name = "b", None
            if not in_function:
                head = text[last:i]
                m = SIGNATURE.search(head.strip())
                if m and not re.match(r'\s*(namespace|class|struct|enum|union)\b', head.strip().split("\n")[-1]) \
                        and not re.search(r'\b(namespace|class|struct|enum)\b[^(]*$', head) \
                        and not head.rstrip().endswith("="):
                    kind, name = "f", m.group(2)
            depth_stack.append((kind, i, name))
            last = i + 1
        elif c == "}":
            if depth_stack:
                kind, start, name = depth_stack.pop()
                if kind == "f":
                    out.append((name, start, i))
            last = i + 1
        elif c == ";" and not any(k == "f" for k, _, _ in depth_stack):
            last = i + 1
        i += 1
    return out


def literal_runs(text):
    """(start, joined text) of each run of string literals joined by blanks or
    QStringLiteral/QLatin1String wrappers (a statement written over lines)."""
    runs = []
    for m in re.finditer(r'(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|u8?)?\s*+\(?\s*+"(?:[^"\\\n]|\\.)*+"\s*+\)?\s*+)++', text):
        parts = STRING.findall(m.group(0))
        if parts:
            runs.append((m.start(), "".join(p[1:-1] for p in parts)))
    return runs


def scan(src):
    """Every writer: (path, function, line, what) with whether it goes through the rule."""
    root = os.path.dirname(os.path.abspath(src))
    files = {}
    for folder, dirs, names in os.walk(src):
        dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    files[rel] = strip_comments(f.read())
    bodies = {rel: functions(text) for rel, text in files.items()}

    def holder(rel, at):
        best = None
        for name, start, end in bodies[rel]:
            if start <= at <= end and (best is None or start > best[1]):
                best = (name, start, end)
        return best

    writers = []
    for rel, text in files.items():
        if rel in KIT:
            continue
        found = []
        for at, joined in literal_runs(text):
            if WRITE.match(joined):
                found.append((at, joined.strip()[:60]))
        for m in HELPER_CALL.finditer(text):
            # (a declaration of the helper itself is no call)
            if not re.search(r'(QString|void|int|QStringList)\s+$', text[max(0, m.start() - 20):m.start()]):
                found.append((m.start(), m.group(1) + "(...)"))
        for at, what in found:
            fn = holder(rel, at)
            line = text.count("\n", 0, at) + 1
            writers.append((rel, fn, line, what, at))
    # The runners: ExecSqlOrThrow, and a file's own functions that run statements
    # only through a runner (checked) or run one themselves (own).
    checked_names = {rel: set() for rel in files}
    own_names = {rel: set() for rel in files}
    for _ in range(3):
        for rel, fns in bodies.items():
            for name, start, end in fns:
                short = name.split("::")[-1]
                body = files[rel][start:end]
                calls = set(FREE_CALL.findall(body))
                if OWN_RUN.search(body):
                    continue
                if CHECKED_RUN.search(body) or calls & checked_names[rel]:
                    checked_names[rel].add(short)
    # (a name both files' functions carry is taken as the file's own)

    # how each function runs the statements it holds
    def runs(rel, fn):
        body = files[rel][fn[1]:fn[2]]
        calls = set(FREE_CALL.findall(body)) - {fn[0].split("::")[-1]}
        own = bool(OWN_RUN.search(body)) or bool(calls & own_names[rel])
        checked = bool(CHECKED_RUN.search(body)) or bool(calls & checked_names[rel])
        return checked, own

    def in_checked_call(rel, at):
        # the call whose argument list holds the position: a runner through the rule
        text, depth, i = files[rel], 0, at
        while i > 0:
            i -= 1
            c = text[i]
            if c == ")":
                depth += 1
            elif c == "(":
                if depth == 0:
                    m = re.search(r'(\w+)\s*$', text[max(0, i - 60):i])
                    if m and (m.group(1) == "ExecSqlOrThrow" or m.group(1) in checked_names[rel]):
                        return True
                else:
                    depth -= 1
            elif c in ";{}":
                return False
        return False

    def through_rule(rel, fn, seen):
        if fn is None:
            return False
        checked, own = runs(rel, fn)
        if own:
            return False
        if checked:
            return True
        # a maker of statement texts: every caller must go through the rule
        name = fn[0].split("::")[-1]
        if (rel, name) in seen:
            return True
        seen = seen | {(rel, name)}
        callers = []
        call = re.compile(r'\b' + re.escape(name) + r'\s*\(')
        for crel, text in files.items():
            for m in call.finditer(text):
                cfn = holder(crel, m.start())
                if cfn is not None and crel == rel and cfn[1] == fn[1]:
                    continue
                if cfn is None:
                    # a constructor's initializer list handing the texts to the code
                    # list dialog, whose row save runs them through the rule
                    if re.search(r'TFormSimpleEditDlg\s*\([^;{}]*$', text[max(0, m.start() - 300):m.start()]):
                        callers.append(None)
                    continue
                callers.append(None if in_checked_call(crel, m.start()) and crel == rel else (crel, cfn))
        # (a name its own file calls is taken as the file's own function)
        local = [c for c in callers if c is None or c[0] == rel]
        callers = local or callers
        return bool(callers) and all(c is None or through_rule(c[0], c[1], seen) for c in callers)

    result = []
    for rel, fn, line, what, at in writers:
        ok = in_checked_call(rel, at) or through_rule(rel, fn, frozenset())
        result.append((rel, fn[0] if fn else "", line, what, ok))
    return result


def read_list(path):
    allowed = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where, _, reason = line.partition("\t")
            if not reason.strip():
                allowed.append((n, where.strip(), None))
            else:
                allowed.append((n, where.strip(), reason.strip()))
    return allowed


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    listed = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "writers_outside_the_rule.txt")
    allowed = read_list(listed)
    bad = 0
    for n, where, reason in allowed:
        if reason is None:
            print(f"{listed}:{n}: {where}: no reason given")
            bad += 1
    used = set()
    for rel, fn, line, what, ok in scan(src):
        if ok:
            continue
        hit = None
        for n, where, reason in allowed:
            path, _, func = where.partition("::")
            if path == rel and (not func or func == fn or fn.endswith("::" + func)):
                hit = n
                break
        if hit is None:
            print(f"{rel}:{line}: {fn or '(outside a function)'}: {what}: writes a table outside the check of "
                  f"rows another console touched, and is not listed with a reason")
            bad += 1
        else:
            used.add(hit)
    for n, where, reason in allowed:
        if reason is not None and n not in used:
            print(f"{listed}:{n}: {where}: names no writer outside the rule")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
