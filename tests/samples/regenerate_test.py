"""The bundled sample exports and job files match what samples/make_samples.py
writes, and two runs of the generator write identical bytes.

Usage: regenerate_test.py REPOSITORY_ROOT  (run by CTest)
"""
import filecmp
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import openpyxl

ROOT = None
STALE = "the committed file differs from what the generator writes: run /usr/bin/python3 samples/make_samples.py"


def generate(into):
    """Runs a copy of the generator, which writes exports/ and jobs/ beside itself."""
    shutil.copy(ROOT / "samples" / "make_samples.py", into)
    shutil.copytree(ROOT / "samples" / "generator", into / "generator",
                    ignore=shutil.ignore_patterns("__pycache__"))
    subprocess.run(["/usr/bin/python3", str(into / "make_samples.py")], check=True, capture_output=True,
                   timeout=240)
    return sorted(p.relative_to(into) for folder in ("exports", "jobs")
                  for p in (into / folder).rglob("*") if p.is_file())


def cell_values(path):
    book = openpyxl.load_workbook(path)
    return {sheet.title: [list(row) for row in sheet.iter_rows(values_only=True)] for sheet in book}


class Regenerate(unittest.TestCase):
    def test_committed_samples_match_the_generator(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            first, second = Path(first), Path(second)
            files = generate(first)
            samples = ROOT / "samples"
            committed = sorted(p.relative_to(samples) for folder in ("exports", "jobs")
                               for p in (samples / folder).rglob("*") if p.is_file())
            self.assertEqual(len(files), 18)  # three folders of four workbooks, three jobs and their "auto" twins
            self.assertEqual(files, committed, "generated and committed file lists differ")
            for name in files:
                with self.subTest(file=str(name)):
                    mine, theirs = first / name, ROOT / "samples" / name
                    if name.suffix == ".xlsx":
                        # Cell values: a newer openpyxl may lay out the same workbook differently.
                        self.assertEqual(cell_values(mine), cell_values(theirs), STALE)
                    else:
                        self.assertTrue(filecmp.cmp(mine, theirs, shallow=False), STALE)
            self.assertEqual(generate(second), files)
            for name in files:
                with self.subTest(file=str(name), run="second"):
                    self.assertTrue(filecmp.cmp(first / name, second / name, shallow=False),
                                    "two runs of the generator differ")


if __name__ == "__main__":
    ROOT = Path(sys.argv.pop(1)).resolve()
    unittest.main(verbosity=2)
