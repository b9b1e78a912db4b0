#!/usr/bin/env python3
"""The include checker on small source trees: what it must refuse and what it lets
through. Usage: test_check_includes.py (exit status 0 when every case holds)."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def run_on(files):
    """Writes `files` (path -> text) under a fresh src/ and runs the checker on it."""
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, "src")
        for rel, text in files.items():
            path = os.path.join(src, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)
        return done.returncode, done.stdout


# Headers every case may include; each exists so that the checker treats it as ours.
BASE = {
    "foundation/TypeUnit.h": "#pragma once\n",
    "core/db/untDM.h": "#pragma once\n",
    "centrelink/RC2MMIUnit.h": "#pragma once\n",
    "mapview/MapBridgeUnit.h": "#pragma once\n",
    "windowkit/MapPageLink.h": "#pragma once\n",
    "control/untTCDV_M.h": "#pragma once\n",
    "intersection/untTCDV_Conf.h": "#pragma once\n",
    "plans/untSA_E_Conf.h": "#pragma once\n",
    "transfer/HolydayAllDownloadDlgForm.h": "#pragma once\n",
    "transfer/UPDNUnit.h": "#pragma once\n",
    "history/HistoryFrame.h": "#pragma once\n",
    "network/NetworkData.h": "#pragma once\n",
    "mainwindow/untMain.h": "#pragma once\n",
}


class MapViewLayer(unittest.TestCase):
    def test_map_view_refuses_the_libraries_above_it(self):
        for above in ("control/untTCDV_M.h", "intersection/untTCDV_Conf.h", "plans/untSA_E_Conf.h",
                      "transfer/HolydayAllDownloadDlgForm.h", "mainwindow/untMain.h"):
            with self.subTest(include=above):
                files = dict(BASE)
                files["mapview/MapViewControllerUnit.cpp"] = f'#include "{above}"\n'
                code, out = run_on(files)
                self.assertEqual(code, 1, out)
                self.assertIn(f"mapview includes {above}", out)

    def test_map_view_takes_what_stands_below_it(self):
        files = dict(BASE)
        files["mapview/MapViewControllerUnit.cpp"] = (
            '#include "foundation/TypeUnit.h"\n#include "core/db/untDM.h"\n#include "centrelink/RC2MMIUnit.h"\n'
            '#include "mapview/MapBridgeUnit.h"\n')
        code, out = run_on(files)
        self.assertEqual(code, 0, out)

    def test_windows_below_the_main_window_use_the_map_view(self):
        for lib in ("control", "intersection", "plans", "transfer", "history", "network"):
            with self.subTest(library=lib):
                files = dict(BASE)
                files[f"{lib}/Windows.cpp"] = '#include "mapview/MapBridgeUnit.h"\n'
                code, out = run_on(files)
                self.assertEqual(code, 0, out)

    def test_core_and_the_link_refuse_the_map_view(self):
        for lib in ("core", "centrelink"):
            with self.subTest(library=lib):
                files = dict(BASE)
                files[f"{lib}/Unit.cpp"] = '#include "mapview/MapBridgeUnit.h"\n'
                code, out = run_on(files)
                self.assertEqual(code, 1, out)


FEATURE_HEADERS = {
    "control": "control/untTCDV_M.h",
    "intersection": "intersection/untTCDV_Conf.h",
    "plans": "plans/untSA_E_Conf.h",
    "transfer": "transfer/UPDNUnit.h",
    "history": "history/HistoryFrame.h",
    "network": "network/NetworkData.h",
}


def run_with(files):
    """The checker on BASE and `files` (path -> the headers it includes)."""
    tree = dict(BASE)
    for path, includes in files.items():
        tree[path] = "".join(f'#include "{h}"\n' for h in includes)
    return run_on(tree)


class WindowKitLayer(unittest.TestCase):
    def test_the_window_kit_takes_the_map_view_and_below_and_the_features_take_it(self):
        files = {f"{lib}/Windows.cpp": ["windowkit/MapPageLink.h"] for lib in FEATURE_HEADERS}
        files["windowkit/MapPageLink.cpp"] = ["foundation/TypeUnit.h", "core/db/untDM.h", "centrelink/RC2MMIUnit.h",
                                              "mapview/MapBridgeUnit.h", "windowkit/MapPageLink.h"]
        code, out = run_with(files)
        self.assertEqual(code, 0, out)

    def test_the_window_kit_refuses_the_feature_libraries_and_the_main_window(self):
        above = list(FEATURE_HEADERS.values()) + ["mainwindow/untMain.h"]
        code, out = run_with({"windowkit/MapPageLink.cpp": above})
        self.assertEqual(code, 1, out)
        for header in above:
            with self.subTest(include=header):
                self.assertIn(f"windowkit/MapPageLink.cpp: windowkit includes {header} of a library above it", out)

    def test_the_libraries_below_refuse_the_window_kit(self):
        below = ("foundation", "core", "centrelink", "mapview")
        code, out = run_with({f"{lib}/Unit.cpp": ["windowkit/MapPageLink.h"] for lib in below})
        self.assertEqual(code, 1, out)
        for lib in below:
            with self.subTest(library=lib):
                self.assertIn(f"{lib}/Unit.cpp: {lib} includes windowkit/MapPageLink.h of a library above it", out)


class FeatureLibraries(unittest.TestCase):
    def test_no_feature_library_includes_another(self):
        # One tree in which every feature library includes every other one's header.
        code, out = run_with({f"{lib}/Windows.cpp": [h for other, h in FEATURE_HEADERS.items() if other != lib]
                              for lib in FEATURE_HEADERS})
        self.assertEqual(code, 1, out)
        for lib in FEATURE_HEADERS:
            for other, header in FEATURE_HEADERS.items():
                if other != lib:
                    with self.subTest(library=lib, include=header):
                        self.assertIn(f"{lib}/Windows.cpp: {lib} includes {header} of a library beside it", out)

    def test_the_controller_records_of_transfer_are_no_exception(self):
        # The transfer library's controller records once passed for every editor.
        records = ("transfer/UPDNUnit.h", "transfer/TransferReaders.h", "transfer/TransferDispatch.h")
        files = {h: [] for h in records}
        files["intersection/CarTimer.cpp"] = list(records)
        code, out = run_with(files)
        self.assertEqual(code, 1, out)
        for header in records:
            with self.subTest(include=header):
                self.assertIn(f"intersection/CarTimer.cpp: intersection includes {header} of a library beside it", out)

    def test_a_library_takes_its_own_headers(self):
        code, out = run_with({f"{lib}/Windows.cpp": [h] for lib, h in FEATURE_HEADERS.items()})
        self.assertEqual(code, 0, out)


class HookHeaders(unittest.TestCase):
    def test_a_hook_header_in_the_main_window_fails(self):
        files = dict(BASE)
        files["mainwindow/SaConfHook.h"] = '#pragma once\n#include "plans/untSA_E_Conf.h"\n'
        code, out = run_on(files)
        self.assertEqual(code, 1, out)
        self.assertIn("mainwindow/SaConfHook.h", out)

    def test_other_headers_of_the_main_window_pass(self):
        files = dict(BASE)
        files["mainwindow/MainServices.h"] = '#pragma once\n#include "mapview/MapBridgeUnit.h"\n'
        code, out = run_on(files)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
