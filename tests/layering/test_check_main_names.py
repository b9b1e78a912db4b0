#!/usr/bin/env python3
"""The main window's window-name checker on small source trees: what it must refuse
and what it lets through. Usage: test_check_main_names.py (exit 0 when every case holds)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_main_names_no_window.py")

# A window of a feature library (through a base of the window kit), a record of the
# same library that is no window, and its registration header.
BASE = {
    "core/frames/untBase.h": "#pragma once\nclass TfrmBase : public QWidget\n{\n};\n",
    "history/untTFDT_HS.h": '#pragma once\n#include "core/frames/untBase.h"\nclass TfrmTFDT_HS : public TfrmBase\n{\n};\n',
    "history/HistoryRecord.h": "#pragma once\nstruct TRequest\n{\n    int Id;\n};\n",
    "history/HistoryWindows.h": "#pragma once\nvoid RegisterHistoryWindows();\n",
    "control/untSA_M.h": "#pragma once\nclass TfrmSA_M final : public QDialog\n{\n};\n",
}


def run_on(main_files, extra=None):
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, "src")
        files = dict(BASE)
        files.update(extra or {})
        files.update({f"mainwindow/{k}": v for k, v in main_files.items()})
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)
        return done.returncode, done.stdout


class MainNamesNoWindow(unittest.TestCase):
    def test_refuses_a_window_named_in_code_or_string(self):
        cases = {
            "class string": 'auto *w = TWindowRegistry::Find(QStringLiteral("TfrmSA_M"));\n',
            "type in code": "auto *w = new TfrmTFDT_HS(this);\n",
            "table row": '{"actOpenTFDT_HS", opOwned, "TfrmTFDT_HS", hoLc},\n',
        }
        for name, line in cases.items():
            with self.subTest(case=name):
                code, out = run_on({"untMain.cpp": line})
                self.assertEqual(code, 1, out)
                self.assertIn("mainwindow/untMain.cpp names", out)

    def test_refuses_a_window_header_of_a_library(self):
        code, out = run_on({"untMain.cpp": '#include "history/untTFDT_HS.h"\n'})
        self.assertEqual(code, 1, out)
        self.assertIn("includes history/untTFDT_HS.h", out)

    def test_refuses_a_registration_header_that_declares_a_window(self):
        extra = {"history/HistoryWindows.h": "#pragma once\nclass THistoryOpener : public QWidget\n{\n};\n"}
        code, out = run_on({"ConsoleWindows.cpp": '#include "history/HistoryWindows.h"\n'}, extra)
        self.assertEqual(code, 1, out)
        self.assertIn("which declares THistoryOpener", out)

    def test_lets_through_actions_comments_registration_and_records(self):
        code, out = run_on({
            "ConsoleWindows.cpp": '#include "history/HistoryWindows.h"\nvoid f() { RegisterHistoryWindows(); }\n',
            "untMain.cpp": ('// The group monitor (TfrmSA_M) is opened by its action.\n'
                            '/* TfrmTFDT_HS too */\n'
                            'ExecuteOpenAction(QStringLiteral("actOpenSA_M"));\n'
                            'TRequest r;\n'),
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
