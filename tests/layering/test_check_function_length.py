#!/usr/bin/env python3
"""The function length check on small source trees: a long function is refused, a
long data table and a listed function pass, a stale or reasonless list entry is
refused. Usage: test_check_function_length.py (exit status 0 when every case holds)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_function_length.py")


def code_function(name, span):
    """A function whose last line is `span` lines below its first (the length the check measures)."""
    body = "".join(f"    total += {i};\n" for i in range(span - 4))
    return f"int {name}()\n{{\n    int total = 0;\n{body}    return total;\n}}\n"


def table_function(name, rows):
    body = "".join(f'        {{QStringLiteral("key{i}"), &field{i}}},\n' for i in range(rows))
    return (f"QList<QPair<QString, QString *>> TTexts::{name}()\n{{\n    return {{\n"
            f"{body}    }};\n}}\n")


def run_on(files, allowed=None):
    """Writes `files` (path -> text) under a fresh tree and runs the check on its src/."""
    with tempfile.TemporaryDirectory() as top:
        for rel, text in files.items():
            path = os.path.join(top, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        env = dict(os.environ)
        listed = os.path.join(top, "allowed.txt")
        with open(listed, "w", encoding="utf-8") as f:
            f.write(allowed or "")
        env["FUNCTION_LENGTH_ALLOWED"] = listed
        done = subprocess.run([sys.executable, CHECKER, top, "src"], capture_output=True, text=True, env=env)
        return done.returncode, done.stdout + done.stderr


class FunctionLength(unittest.TestCase):
    def test_long_function_refused(self):
        rc, out = run_on({"src/core/a.cpp": code_function("Long", 151)})
        self.assertEqual(rc, 1, out)
        self.assertIn("src/core/a.cpp:1: Long is", out)

    def test_function_at_the_bound_passes(self):
        rc, out = run_on({"src/core/a.cpp": code_function("Fits", 150)})
        self.assertEqual(rc, 0, out)

    def test_data_table_passes(self):
        rc, out = run_on({"src/core/a.cpp": table_function("Fields", 200)})
        self.assertEqual(rc, 0, out)

    def test_table_with_code_after_it_refused(self):
        text = table_function("Fields", 200).replace(
            "    };\n}", "    };\n" + "".join(f"    f.append(x{i});\n" for i in range(12)) + "}")
        rc, out = run_on({"src/core/a.cpp": text})
        self.assertEqual(rc, 1, out)
        self.assertIn("TTexts::Fields", out)

    def test_listed_function_passes(self):
        rc, out = run_on({"tools/x/main.cpp": code_function("main", 170)},
                         "tools/x/main.cpp main  # one switch over every command\n")
        self.assertEqual(rc, 1, out)  # tools/ is not searched when only src is named
        rc, out = run_on({"src/x/main.cpp": code_function("main", 170)},
                         "src/x/main.cpp main  # one switch over every command\n")
        self.assertEqual(rc, 0, out)

    def test_list_entry_without_reason_refused(self):
        rc, out = run_on({"src/x/main.cpp": code_function("main", 170)}, "src/x/main.cpp main\n")
        self.assertEqual(rc, 1, out)
        self.assertIn("reason", out)

    def test_stale_list_entry_refused(self):
        rc, out = run_on({"src/x/main.cpp": code_function("main", 20)},
                         "src/x/main.cpp main  # split since\n")
        self.assertEqual(rc, 1, out)
        self.assertIn("no longer a long function", out)


if __name__ == "__main__":
    unittest.main()
