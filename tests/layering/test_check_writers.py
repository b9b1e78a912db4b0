#!/usr/bin/env python3
"""The writers' checker on small trees: a row save through ExecSqlOrThrow (in the
call, through a file's own runner, or made by a function whose callers run it so)
passes; a statement run by QSqlQuery, or run through the kit's runners bound to no
rows its save read and compared (a memo's plain UPDATE, an upsert without its
compare, a cascade beside a grid row's own statement, a text built from a table's
name), fails unless listed with a reason; a listed line without a reason, or naming
no writer, fails; the writers still to be bound are the files the kit lets through.
Usage: test_check_writers.py (exit 0 when every case holds)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_writers.py")

CHECKED = """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    if (row.IsDeleted()) {
        ExecSqlOrThrow(db, QStringLiteral("DELETE FROM SCS_M_A "
                                          "WHERE A_ID = :KEY"), {{":KEY", row.KeyValue.Part(0)}});
        return;
    }
    QString sql = "UPDATE SCS_M_A SET A_NAME = :A_NAME WHERE A_ID = :KEY";
    ExecSqlOrThrow(db, sql, {});
}
"""
WRAPPED = """
namespace {
void Exec(QSqlDatabase db, const QString &sql) { ExecSqlOrThrow(db, sql, {}); }
QString DeleteSql() { return QStringLiteral("DELETE FROM SCS_M_B WHERE B_ID = :KEY"); }
}
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    QSqlQuery q(db);
    q.prepare("SELECT 1");
    Exec(db, QStringLiteral("INSERT INTO SCS_M_B (B_ID) VALUES (:B_ID)"));
    ExecSqlOrThrow(db, DeleteSql(), {});
}
"""
OWN = """
void Memo(QSqlDatabase db, const QString &text)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE SCS_M_C SET "
                             "C_MEMO = :M WHERE C_ID = 1"));
    q.exec();
}
"""
HELPER = """
void Rows(QSqlDatabase db)
{
    InsertRowsOrThrow(db, dtMariaDB, "SCS_M_D", {"D_ID"}, {});
}
"""

# Writers through the kit's runners, each with whether the check lets it pass.
CASES = [
    ("the offsets' upsert with its compare, in a row's procedure", True, """
void SaveOffsetRow(QSqlDatabase db, TDBType type, const TGridRow &row)
{
    CheckStoredValue(db, "SCS_M_INTTPLAN", "INT_LCNO = :L", {}, "INT_OFFSET", "OFFSET", row["OFFSET"]);
    ExecSqlOrThrow(db, UpsertSqlInsertOnly(type, QStringLiteral("SCS_M_INTTPLAN"), {"INT_LCNO"}, {"INT_OFFSET"}), {});
}
"""),
    ("the offsets' upsert rewritten as a plain QSqlQuery, its compare dropped", False, """
QString SaveOffsetSql(TDBType type)
{
    return UpsertSqlInsertOnly(type, QStringLiteral("SCS_M_INTTPLAN"), {"INT_LCNO"}, {"INT_OFFSET"}, {"INT_ASPLIT1"});
}
void SaveOffsetRow(QSqlDatabase db, TDBType type, const TGridRow &row)
{
    QSqlQuery q(db);
    q.prepare(SaveOffsetSql(type));
    q.bindValue(":INT_OFFSET", row["OFFSET"]);
    q.exec();
}
"""),
    ("an upsert helper without its compare", False, """
void SaveOffsetRow(QSqlDatabase db, TDBType type, const TGridRow &row)
{
    ExecSqlOrThrow(db, UpsertSqlInsertOnly(type, QStringLiteral("SCS_M_INTTPLAN"), {"INT_LCNO"}, {"INT_OFFSET"}), {});
}
"""),
    ("a memo's plain UPDATE through ExecSqlOrThrow", False, """
void WriteMemo(QSqlDatabase db, int lc, const QString &text)
{
    ExecSqlOrThrow(db, QStringLiteral("UPDATE SCS_M_INTLC SET INT_MEMO = :M WHERE INT_LCNO = :LC"), {{":M", text}});
}
"""),
    ("an UPDATE built from a table's name", False, """
void Clear(QSqlDatabase db, const QString &table)
{
    ExecSqlOrThrow(db, "UPDATE " + table + " SET A = NULL", {});
}
"""),
    ("an UPDATE built from a table's name in a wrapped literal", False, """
void Clear(QSqlDatabase db, const QString &table)
{
    ExecSqlOrThrow(db, QStringLiteral("DELETE FROM ") + table, {});
}
"""),
    ("a DELETE with its table as %1", False, """
void Clear(QSqlDatabase db, const QString &table)
{
    ExecSqlOrThrow(db, QString("DELETE FROM %1").arg(table), {});
}
"""),
    ("a grid row's cascade to another table by its key", False, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = :K", {});
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO = :K", {});
}
"""),
    ("a grid row's cascade to rows of its table tied to it", False, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = :K", {});
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTLC WHERE MAIN_LCNO = :K", {});
}
"""),
    ("a grid row's UPDATE and DELETE by its key, and an INSERT", True, """
void SaveRow(QSqlDatabase db, TRowState state)
{
    if (state == TRowState::Deleted)
        ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTLC WHERE INT_LCNO = :K", {});
    else if (state == TRowState::Inserted)
        ExecSqlOrThrow(db, "INSERT INTO SCS_M_INTLC (INT_LCNO) VALUES (:K)", {});
    else
        ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :K", {});
}
"""),
    ("a set compared as a set", True, """
void SaveRing(QSqlDatabase db, const TStoredSet &set)
{
    if (!CompareStoredSet(db, set))
        return;
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :L", {});
    InsertRowsOrThrow(db, dtMariaDB, "SCS_M_INTSIGMAP", {"INT_LCNO"}, {});
}
"""),
    ("a set written without its compare", False, """
void SaveRing(QSqlDatabase db)
{
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO = :L", {});
    InsertRowsOrThrow(db, dtMariaDB, "SCS_M_INTSIGMAP", {"INT_LCNO"}, {});
}
"""),
    ("rows deleted by keys beside a grid row", False, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    ExecForKeysOrThrow(db, dtMariaDB, "DELETE FROM SCS_M_INTSIGMAP WHERE INT_LCNO %1", {});
}
"""),
    ("statements let through unbound (TWholeWriteScope)", False, """
void Import(QSqlDatabase db)
{
    const TWholeWriteScope whole("an import");
    ExecSqlOrThrow(db, "DELETE FROM SCS_M_NODE", {});
}
"""),
    ("a row's UPDATE beside its save, run by the QSqlQuery made with its text and connection", False, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :K", {});
    QSqlQuery q(QStringLiteral("UPDATE SCS_M_INTLC SET INT_MEMO = 'x' WHERE INT_LCNO = :K"), db);
}
"""),
    ("a row's UPDATE beside its save, run by a QSqlQuery made with a text of a variable", False, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :K", {});
    const QString memoSql = "UPDATE SCS_M_INTLC SET INT_MEMO = 'x' WHERE INT_LCNO = :K";
    QSqlQuery(memoSql);
}
"""),
    ("a grid row's save beside a QSqlQuery made on its connection alone", True, """
void SaveRow(QSqlDatabase db, const TGridRow &row)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("main"), false));
    ExecSqlOrThrow(db, "UPDATE SCS_M_INTLC SET INT_NAME = :N WHERE INT_LCNO = :K", {});
}
"""),
    ("a log's row through the kit's runner", True, """
void Log(QSqlDatabase db)
{
    ExecSqlOrThrow(db, "INSERT INTO SCS_L_EVENT (EVENT_NO) VALUES (:N)", {});
}
"""),
    ("a log's row through QSqlQuery", False, """
void Log(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec("INSERT INTO SCS_L_EVENT (EVENT_NO) VALUES (1)");
}
"""),
]

TEXT_OF = {name: text for name, _, text in CASES}

KIT = """
const char *const kStillToBeBound[] = {
    %s
};
"""


def run_on(files, listed=""):
    with tempfile.TemporaryDirectory() as top:
        for rel, text in files.items():
            path = os.path.join(top, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        lst = os.path.join(top, "list.txt")
        with open(lst, "w", encoding="utf-8") as f:
            f.write(listed)
        p = subprocess.run([sys.executable, CHECKER, os.path.join(top, "src"), lst], capture_output=True,
                           text=True)
        return p.returncode, p.stdout


class Writers(unittest.TestCase):
    def test_through_the_rule(self):
        self.assertEqual(run_on({"a/A.cpp": CHECKED, "b/B.cpp": WRAPPED}), (0, ""))

    def test_writers_outside_the_rule_are_named(self):
        for text, where in ((OWN, "src/c/C.cpp:5: Memo: UPDATE SCS_M_C SET C_MEMO"),
                            (HELPER, "src/c/C.cpp:4: Rows: InsertRowsOrThrow(...)")):
            code, out = run_on({"c/C.cpp": text})
            self.assertEqual(code, 1)
            self.assertIn(where, out)

    def test_listed_with_a_reason(self):
        self.assertEqual(run_on({"c/C.cpp": OWN}, "src/c/C.cpp::Memo\tthe memo, written whole\n"), (0, ""))
        self.assertEqual(run_on({"c/C.cpp": OWN}, "src/c/C.cpp\tevery writer of the file\n"), (0, ""))

    def test_list_lines_without_reason_or_writer(self):
        code, out = run_on({"c/C.cpp": OWN}, "src/c/C.cpp::Memo\n")
        self.assertEqual(code, 1)
        self.assertIn("no reason given", out)
        code, out = run_on({"a/A.cpp": CHECKED}, "src/a/A.cpp::SaveRow\tonce written by hand\n")
        self.assertEqual(code, 1)
        self.assertIn("names no writer outside the rule", out)

    def test_writers_bound_or_not(self):
        for name, passes, text in CASES:
            with self.subTest(name):
                code, out = run_on({"c/C.cpp": text})
                self.assertEqual(code, 0 if passes else 1, out)
                if not passes:
                    self.assertIn("src/c/C.cpp:", out)

    def test_list_of_writers(self):
        # every function writing an operator's table, bound or not, with its tables and
        # how it is bound; a writer listed outside the rule is left out, one still to be
        # bound is not; a log's writer is no operator's
        files = {"a/A.cpp": CHECKED, "c/C.cpp": OWN, "d/D.cpp": TEXT_OF["a set written without its compare"], "e/E.cpp": WRAPPED,
                 "f/F.cpp": TEXT_OF["a log's row through the kit's runner"],
                 "g/G.cpp": TEXT_OF["a set compared as a set"]}
        listed = ("src/g/G.cpp::SaveRing\ta ring written whole\n"
                  "# Writers still to be bound\nsrc/d/D.cpp\tthe ring, to be compared as a set\n")
        expected = [
            "src/a/A.cpp::SaveRow\tSCS_M_A\ta grid row's own statements by its key",
            "src/c/C.cpp::Memo\tSCS_M_C\tnot bound: runs it through QSqlQuery",
            "src/d/D.cpp::SaveRing\tSCS_M_INTSIGMAP\tnot bound: runs it bound to no rows a save read and compared",
            "src/e/E.cpp::DeleteSql\tSCS_M_B\tby its callers: src/e/E.cpp::SaveRow",
            "src/e/E.cpp::SaveRow\tSCS_M_B\ta grid row's own statements by its key",
        ]
        with tempfile.TemporaryDirectory() as top:
            for rel, text in files.items():
                path = os.path.join(top, "src", rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            lst = os.path.join(top, "list.txt")
            with open(lst, "w", encoding="utf-8") as f:
                f.write(listed)
            p = subprocess.run([sys.executable, CHECKER, "--list", os.path.join(top, "src"), lst],
                               capture_output=True, text=True)
        self.assertEqual((p.returncode, p.stdout.splitlines()), (0, expected))

    def test_writers_still_to_be_bound_are_the_kits(self):
        ring = TEXT_OF["a set written without its compare"]
        listed = "# Writers still to be bound\nsrc/c/C.cpp\tthe ring, to be compared as a set\n"
        both = {"c/C.cpp": ring, "core/grid/GridSave.cpp": KIT % '"src/c/C.cpp",'}
        self.assertEqual(run_on(both, listed), (0, ""))
        code, out = run_on({"c/C.cpp": ring, "core/grid/GridSave.cpp": KIT % ""}, listed)
        self.assertEqual(code, 1)
        self.assertIn("not let through by the kit", out)
        code, out = run_on(both, "src/c/C.cpp\tthe ring\n")
        self.assertEqual(code, 1)
        self.assertIn("not listed under", out)


if __name__ == "__main__":
    unittest.main()
