#!/usr/bin/env python3
"""Every statement in src/ that writes an operator's table (the centre's master and
plan tables, SCS_M_...) is bound to rows its save read and compared, or is named in
writers_outside_the_rule.txt with its reason.

A writing statement is a text that begins UPDATE, DELETE, INSERT, REPLACE or MERGE
(written in one literal, in literals joined across lines, with "%1" for its table,
or as a literal joined to a table's name: "UPDATE " + table), or a call of the kit's
helpers that write by themselves (InsertRowsOrThrow, ExecForKeysOrThrow,
MultiRowInsertSql, UpsertSql, UpsertSqlInsertOnly). Its table is an operator's when
it is named SCS_M_... or not named in the text (taken from a variable).

A statement goes through the rule when it runs through the kit's runners
(ExecSqlOrThrow, ExecOrThrow, InsertRowsOrThrow, ExecForKeysOrThrow: they check every
statement that writes an operator's table against the rows the save read and
compared, and refuse the others), never through QSqlQuery's exec, and when the
function holding it (or, for a function that makes the texts or runs them for
others, every function that calls it) shows what it is bound to:
- a set compared as a set (CompareStoredSet): any of its statements;
- a grid row's procedure (a TGridRow, or a row's TRowState, it is handed or works
  with): an INSERT, and the UPDATEs and
  DELETEs of the table and key columns of its first UPDATE or DELETE (another table,
  or the rows of its table tied to the row by another column, is a cascade nobody
  compared);
- a stored value compared by its own key (CheckStoredValue): its upsert, UPDATE or
  DELETE.
A write of another table (a log's, a history's) goes through the rule when it runs
through the kit's runners. A function that opens a TWholeWriteScope (its statements
pass unbound) is outside the rule.

The list names the writers outside the rule: rows only ever added (event rows,
histories, logs) and rows replaced whole behind the operator's question (imports,
uploads stored as the controller holds them), each with its reason. A section headed
"# Writers still to be bound" names writers that are to come under the rule; its
files are the ones the kit lets through for now (kStillToBeBound of
src/core/grid/GridSave.cpp), and the two lists must name the same files. A line is
"path::function<TAB>reason" (a function of that file) or "path<TAB>reason" (every
writer of the file); a line naming no writer is an error too, so the list does not
outlive its code.

Usage: check_writers.py <src folder> [<list>]
Prints each writer outside the rule and each stale line of the list; exits 1 when any.

Usage: check_writers.py --list <src folder> [<list>]
Prints the writers this check judges, one line each: every function that writes an
operator's table and is not named outside the rule (the writers still to be bound
are among them), as "path::function<TAB>tables<TAB>how it is bound" (the tables
written, "(a table named by a variable)" where the text takes it from one; how: a
grid row's own statements, a set compared, a stored value compared, by its callers,
or "not bound: ..." with why). The several-console class test runs each.
"""
import os
import re
import sys

WRITE = re.compile(r'^\s*(UPDATE\s+[`"\w%]|DELETE\s+(FROM\s+)?[`"\w%]|INSERT\s+(IGNORE\s+)?INTO\b|REPLACE\s+INTO\b|MERGE\s+INTO\b)',
                   re.IGNORECASE)
# a literal that a table's name is joined to: "UPDATE " + table
BUILT = re.compile(r'"\s*(UPDATE|DELETE FROM|DELETE|INSERT INTO|INSERT IGNORE INTO|REPLACE INTO|MERGE INTO)\s*"\s*\)?\s*\+')
TABLE = re.compile(r'^\s*(?:UPDATE|DELETE(?:\s+FROM)?|INSERT\s+(?:IGNORE\s+)?INTO|REPLACE\s+INTO|MERGE\s+INTO)\s+[`"]?(\w*)',
                   re.IGNORECASE)
HELPERS = ("InsertRowsOrThrow", "ExecForKeysOrThrow", "MultiRowInsertSql", "UpsertSqlInsertOnly", "UpsertSql")
HELPER_CALL = re.compile(r'\b(' + '|'.join(HELPERS) + r')\s*\(')
# the kit's runners: each statement that writes an operator's table is checked where it runs
RUNNERS = ("ExecSqlOrThrow", "ExecOrThrow", "InsertRowsOrThrow", "ExecForKeysOrThrow")
CHECKED_RUN = re.compile(r'\b(' + '|'.join(RUNNERS) + r')\s*\(')
OWN_RUN = re.compile(r'(\.|->)\s*(exec|execBatch)\s*\(')
# a QSqlQuery made with a statement's text runs it at once: QSqlQuery q(text, db)
QUERY_MADE = re.compile(r'\bQSqlQuery\s*(?:\w+\s*)?\(')
# what a function shows its statements are bound to
ROW = re.compile(r'\b(TGridRow|TRowState)\b')
SET = re.compile(r'\bCompareStoredSet\s*\(')
VALUE = re.compile(r'\bCheckStoredValue\s*\(')
WHOLE = re.compile(r'\bTWholeWriteScope\b')
WHERE_COLUMN = re.compile(r'(\w+)\s*=\s*:', re.IGNORECASE)
STILL = "# Writers still to be bound"
# a call of a free function (not a member of an object, not qualified)
FREE_CALL = re.compile(r'(?<![.\w>:])(\w+)\s*\(')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
# the kit's own definitions of its runners and helpers
KIT = {"src/core/grid/GridSave.cpp", "src/core/db/SqlDialect.cpp"}
# the kit's writer of a window's own stored rows, each through a grid save
KIT_WRITERS = {"src/core/grid/StoredRows.cpp"}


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


def top_level_args(args):
    """The arguments of a call's text, split at its own commas."""
    out, depth, start = [], 0, 0
    for i, c in enumerate(args):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            out.append(args[start:i])
            start = i + 1
    out.append(args[start:])
    return [a.strip() for a in out if a.strip()]


def runs_itself(body):
    """Whether a function's body runs a statement through QSqlQuery: its exec, or a
    QSqlQuery made with a statement's text (with a connection, or a text alone)."""
    if OWN_RUN.search(body):
        return True
    for m in QUERY_MADE.finditer(body):
        args = top_level_args(call_args(body, m.end() - 1))
        if len(args) >= 2 or (len(args) == 1 and ('"' in args[0] or re.search(r'(sql|Sql|SQL)\w*\s*(\(|$)', args[0]))):
            return True
    return False


def literal_runs(text):
    """(start, joined text) of each run of string literals joined by blanks or
    QStringLiteral/QLatin1String wrappers (a statement written over lines)."""
    runs = []
    for m in re.finditer(r'(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|u8?)?\s*+\(?\s*+"(?:[^"\\\n]|\\.)*+"\s*+\)?\s*+)++', text):
        parts = STRING.findall(m.group(0))
        if parts:
            runs.append((m.start(), "".join(p[1:-1] for p in parts)))
    return runs


class Writer:
    """A writing statement: where it is, what it writes."""

    def __init__(self, rel, at, what, kind, table, where):
        self.rel, self.at, self.what = rel, at, what
        self.kind = kind      # "update", "delete", "insert", "upsert", "keys" (ExecForKeysOrThrow)
        self.table = table    # upper case; "" when taken from a variable
        self.where = where    # the columns its WHERE part compares with a placeholder; None: not told

    def operators(self):
        return not self.table or self.table.startswith("SCS_M_")


def statement_of(joined):
    """(kind, table, where columns) of a statement's text."""
    head = joined.lstrip().upper()
    m = TABLE.match(joined)
    table = m.group(1).upper() if m and m.group(1) and not m.group(1)[0].isdigit() else ""
    if head.startswith("UPDATE") or head.startswith("DELETE"):
        kind = "update" if head.startswith("UPDATE") else "delete"
        at = re.search(r'\bWHERE\b', joined, re.IGNORECASE)
        where = frozenset(c.upper().split(".")[-1] for c in WHERE_COLUMN.findall(joined[at.end():])) if at else None
        return kind, table, where or None
    if head.startswith("REPLACE") or head.startswith("MERGE") or "ON DUPLICATE KEY UPDATE" in head:
        return "upsert", table, None
    return "insert", table, None


def helper_statement(name, args):
    """(kind, table) of a helper's call from its argument text."""
    literal = STRING.findall(args)
    table = ""
    for lit in literal:
        if re.match(r'^"\w+"$', lit) and lit[1:-1].upper().startswith("SCS_"):
            table = lit[1:-1].upper()
            break
    if name.startswith("Upsert"):
        return "upsert", table
    if name == "ExecForKeysOrThrow":
        return "keys", table
    return "insert", table


def call_args(text, open_at):
    """The text inside the bracket opening at open_at."""
    depth = 0
    for i in range(open_at, min(len(text), open_at + 2000)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[open_at + 1:i]
    return text[open_at + 1:open_at + 2000]


def scan(src):
    """Every writer: (path, function, line, what, ok, why)."""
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

    def signature(rel, fn):
        # the text before the body back to the previous statement or block
        text = files[rel]
        start = max(text.rfind(";", 0, fn[1]), text.rfind("}", 0, fn[1]), 0)
        return text[start:fn[1]]

    writers = []
    for rel, text in files.items():
        if rel in KIT:
            continue
        found = []
        for at, joined in literal_runs(text):
            if WRITE.match(joined):
                kind, table, where = statement_of(joined)
                found.append(Writer(rel, at, joined.strip()[:60], kind, table, where))
        for m in BUILT.finditer(text):
            kind, _, _ = statement_of(m.group(1) + " X")
            found.append(Writer(rel, m.start(), m.group(1) + " \" + ...", kind, "", None))
        for m in HELPER_CALL.finditer(text):
            # (a declaration of the helper itself is no call)
            if not re.search(r'(QString|void|int|QStringList)\s+$', text[max(0, m.start() - 20):m.start()]):
                kind, table = helper_statement(m.group(1), call_args(text, m.end() - 1))
                found.append(Writer(rel, m.start(), m.group(1) + "(...)", kind, table, None))
        # (a literal joined to a table's name is found once)
        found.sort(key=lambda w: w.at)
        for w in found:
            if writers and writers[-1].rel == rel and w.at - writers[-1].at < 40:
                continue
            writers.append(w)

    # The runners: the kit's, and a file's own functions that run statements only
    # through a runner (checked); a function that runs one through QSqlQuery's exec
    # runs it itself.
    checked_names = {rel: set() for rel in files}
    for _ in range(3):
        for rel, fns in bodies.items():
            for name, start, end in fns:
                short = name.split("::")[-1]
                body = files[rel][start:end]
                calls = set(FREE_CALL.findall(body))
                if runs_itself(body):
                    continue
                if CHECKED_RUN.search(body) or calls & checked_names[rel]:
                    checked_names[rel].add(short)

    def runs(rel, fn):
        body = files[rel][fn[1]:fn[2]]
        calls = set(FREE_CALL.findall(body)) - {fn[0].split("::")[-1]}
        own = runs_itself(body)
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
                    if m and (m.group(1) in RUNNERS or m.group(1) in checked_names[rel]):
                        return True
                else:
                    depth -= 1
            elif c in ";{}":
                return False
        return False

    def first_keyed(rel, fn):
        """(table, where) of the first UPDATE or DELETE of an operator's table the function holds."""
        for w in writers:
            if w.rel == rel and fn[1] <= w.at <= fn[2] and w.kind in ("update", "delete") and w.operators():
                return w.table, w.where
        return None

    def bound_in(rel, fn, w, here):
        """What the function shows the writer is bound to: None when it shows nothing."""
        body = signature(rel, fn) + files[rel][fn[1]:fn[2]]
        if WHOLE.search(body):
            return "whole"
        if SET.search(body):
            return "set"
        if w.kind == "upsert":
            return "value" if VALUE.search(body) else None
        if w.kind in ("update", "delete") and VALUE.search(body):
            return "value"
        if ROW.search(body):
            if w.kind == "insert":
                return "row"
            if w.kind in ("update", "delete"):
                first = first_keyed(rel, fn) if here else None
                if first is None or first == (w.table, w.where):
                    return "row"
                table, where = first
                same_table = not table or not w.table or table == w.table
                same_key = where is None or w.where is None or where == w.where
                return "row" if same_table and same_key else "cascade"
        return None

    callers_seen = {}

    def callers_of(rel, fn):
        if (rel, fn[1]) not in callers_seen:
            callers_seen[(rel, fn[1])] = find_callers(rel, fn)
        return callers_seen[(rel, fn[1])]

    def find_callers(rel, fn):
        name = fn[0].split("::")[-1]
        call = re.compile(r'\b' + re.escape(name) + r'\s*\(')
        callers = []
        for crel, text in files.items():
            if name not in text:
                continue
            for m in call.finditer(text):
                cfn = holder(crel, m.start())
                if cfn is not None and crel == rel and cfn[1] == fn[1]:
                    continue
                if cfn is None:
                    # a constructor's initializer list handing the texts to the code
                    # list dialog, whose row save runs them through the rule
                    if re.search(r'TFormSimpleEditDlg\s*\([^;{}]*$', text[max(0, m.start() - 300):m.start()]):
                        callers.append(("dialog", None))
                    continue
                callers.append((crel, cfn))
        # (a name its own file calls is taken as the file's own function)
        local = [c for c in callers if c[1] is None or c[0] == rel]
        return local or callers

    def judge(w, rel, fn, seen, here):
        """None when the writer goes through the rule at fn, else why not."""
        if fn is None:
            return "outside a function"
        checked, own = runs(rel, fn)
        if own and not (here and in_checked_call(rel, w.at)):
            return "runs it through QSqlQuery"
        bound = bound_in(rel, fn, w, here)
        if bound == "whole":
            return "opens a TWholeWriteScope"
        if bound == "cascade":
            return "writes beside its grid row's own statement rows of another table or key columns nobody compared"
        if (checked or (here and in_checked_call(rel, w.at))) and (bound or not w.operators()):
            return None
        # the texts made here, or run here for others: every caller must bind them
        name = fn[0].split("::")[-1]
        if (rel, name) in seen:
            return None
        seen = seen | {(rel, name)}
        callers = callers_of(rel, fn)
        if not callers:
            return ("runs it" if checked else "makes it") + " bound to no rows a save read and compared"
        for crel, cfn in callers:
            if cfn is None:
                continue
            why = judge(w, crel, cfn, seen, False)
            if why is not None:
                return why
        return None

    def how_bound(w, fn, why):
        """How the list of writers says the writer is bound."""
        if why is not None:
            return "not bound: " + why
        if w.rel in KIT_WRITERS:
            return "each row through the kit's grid save"
        bound = bound_in(w.rel, fn, w, True)
        if bound in HOW:
            return HOW[bound]
        callers = sorted({f"{crel}::{cfn[0]}" if cfn else crel for crel, cfn in callers_of(w.rel, fn)})
        return "by its callers: " + ", ".join(callers)

    result = []
    for w in writers:
        fn = holder(w.rel, w.at)
        why = judge(w, w.rel, fn, frozenset(), True)
        if w.rel in KIT_WRITERS and why is not None and "QSqlQuery" not in why:
            why = None  # (each row through the kit's grid save)
        line = files[w.rel].count("\n", 0, w.at) + 1
        result.append((w.rel, fn[0] if fn else "", line, w.what, why is None, why, w.table if w.operators() else None,
                       how_bound(w, fn, why)))
    return result


HOW = {"row": "a grid row's own statements by its key", "set": "a set compared as a set",
       "value": "a stored value compared by its key"}


def still_to_be_bound(src):
    """The files the kit lets through unbound for now (kStillToBeBound)."""
    path = os.path.join(src, "core", "grid", "GridSave.cpp")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'kStillToBeBound\[\]\s*=\s*\{(.*?)\};', text, re.S)
    return set(re.findall(r'"([^"]+)"', m.group(1))) if m else set()


def read_list(path):
    """(line number, where, reason, still to be bound) of each line of the list."""
    allowed = []
    still = False
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#"):
                # (the section of writers still to be bound is the list's last)
                still = still or line.startswith(STILL)
                continue
            if not line.strip():
                continue
            where, _, reason = line.partition("\t")
            allowed.append((n, where.strip(), reason.strip() or None, still))
    return allowed


def listed_outside(allowed, rel, fn):
    """The line of the list naming the writer outside the rule (not in the section
    of writers still to be bound); None when none does."""
    for n, where, reason, still in allowed:
        path, _, func = where.partition("::")
        if not still and path == rel and (not func or func == fn or fn.endswith("::" + func)):
            return n
    return None


def print_writers(src, allowed):
    """One line for each function that writes an operator's table and is not named
    outside the rule: path::function, the tables it writes, how it is bound."""
    found = {}
    for rel, fn, line, what, ok, why, table, how in scan(src):
        if table is None or listed_outside(allowed, rel, fn) is not None:
            continue
        tables, hows = found.setdefault(f"{rel}::{fn or '(outside a function)'}", (set(), []))
        tables.add(table or "(a table named by a variable)")
        if how not in hows:
            hows.append(how)
    for where in sorted(found):
        tables, hows = found[where]
        print(f"{where}\t{' '.join(sorted(tables))}\t{'; '.join(hows)}")
    return 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--list":
        if len(argv) < 3:
            print(__doc__)
            return 2
        listed = argv[3] if len(argv) > 3 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                             "writers_outside_the_rule.txt")
        return print_writers(argv[2], read_list(listed))
    if len(argv) < 2:
        print(__doc__)
        return 2
    src = argv[1]
    listed = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "writers_outside_the_rule.txt")
    allowed = read_list(listed)
    bad = 0
    for n, where, reason, _ in allowed:
        if reason is None:
            print(f"{listed}:{n}: {where}: no reason given")
            bad += 1
    used = set()
    for rel, fn, line, what, ok, why, _, _ in scan(src):
        if ok:
            continue
        hit = None
        for n, where, reason, _ in allowed:
            path, _, func = where.partition("::")
            if path == rel and (not func or func == fn or fn.endswith("::" + func)):
                hit = n
                break
        if hit is None:
            print(f"{rel}:{line}: {fn or '(outside a function)'}: {what}: {why}: writes a table outside the rule "
                  f"(bound to rows its save read and compared), and is not listed with a reason")
            bad += 1
        else:
            used.add(hit)
    for n, where, reason, _ in allowed:
        if reason is not None and n not in used:
            print(f"{listed}:{n}: {where}: names no writer outside the rule")
            bad += 1
    # the files the kit lets through for now are the ones listed as still to be bound
    kit = still_to_be_bound(src)
    if kit is not None:
        listed_files = {where.partition("::")[0] for _, where, _, still in allowed if still}
        for f in sorted(kit - listed_files):
            print(f"src/core/grid/GridSave.cpp: kStillToBeBound: {f}: not listed under \"{STILL[2:]}\"")
            bad += 1
        for f in sorted(listed_files - kit):
            print(f"{listed}: {f}: listed under \"{STILL[2:]}\" but not let through by the kit (kStillToBeBound)")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
