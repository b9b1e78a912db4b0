#!/usr/bin/env python3
"""The README pointer checker on small trees: a pointer to a heading passes, one
whose section runs over comment lines too; a section or README that does not
exist is named. Usage: test_check_readme_pointers.py (exit 0 when every case holds)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_readme_pointers.py")

README = "# The console\n\n## What it does not do\n\n- text\n"
CORE_README = "# Windows\n\n## A history window (a log searched over a period)\n"


def run_on(files):
    with tempfile.TemporaryDirectory() as top:
        tree = {"README.md": README, "src/core/README.md": CORE_README}
        tree.update(files)
        for rel, text in tree.items():
            path = os.path.join(top, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECKER, top], capture_output=True, text=True)
        return p.returncode, p.stdout


class ReadmePointers(unittest.TestCase):
    def test_existing_sections_pass(self):
        code, out = run_on({
            "db/grants.sql": '-- the rights (README.md, "What it does not do").\n',
            "src/windowkit/Frame.h": '// a panel (core/README.md, "A history\n// window"): its state\n',
        })
        self.assertEqual((code, out), (0, ""))

    def test_missing_section_is_named(self):
        code, out = run_on({"db/grants.sql": '-- the account (README.md, "Database rights").\n'})
        self.assertEqual(code, 1)
        self.assertIn('db/grants.sql: README.md has no section "Database rights"', out)

    def test_missing_readme_is_named(self):
        code, out = run_on({"src/a.h": '// see (plans/README.md, "Outlines")\n'})
        self.assertEqual(code, 1)
        self.assertIn("src/a.h: plans/README.md does not exist", out)


if __name__ == "__main__":
    unittest.main()
