#!/usr/bin/env python3
"""The writers' checker on small trees: a row save through ExecSqlOrThrow (in the
call, through a file's own runner, or made by a function whose callers run it so)
passes; a statement run by QSqlQuery or a helper that writes by itself fails unless
listed with a reason; a listed line without a reason, or naming no writer, fails.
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
void SaveRow(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec("SELECT 1");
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


if __name__ == "__main__":
    unittest.main()
