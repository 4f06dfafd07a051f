"""A journal longer than a sheet holds is written as CSV, which the job file
then names; an .xls layout past its row limit stops the generator."""

import csv
import datetime
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(sys.argv.pop(1), "samples"))
from generator import workbooks  # noqa: E402


class LargeSheets(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.saved = workbooks.MAX_SHEET_ROWS, workbooks.MAX_XLS_ROWS
        workbooks.MAX_SHEET_ROWS, workbooks.MAX_XLS_ROWS = 3, 3

    def tearDown(self):
        workbooks.MAX_SHEET_ROWS, workbooks.MAX_XLS_ROWS = self.saved
        self.folder.cleanup()

    def layout(self, file, rows):
        return workbooks.Sheet(file, "序时账", [["日期", "金额", "摘要"]] +
                               [[datetime.date(2023, 1, n + 1), 1234.5, None] for n in range(rows)])

    def test_sheet_sizes(self):
        cases = [("fits stays xlsx", "j.xlsx", 2, "j.xlsx", "序时账"),
                 ("one row too many becomes csv", "j.xlsx", 3, "j.csv", "j")]
        for name, file, rows, written, sheet in cases:
            with self.subTest(name):
                layout = self.layout(file, rows)
                path = workbooks.write_sheet(layout, self.folder.name, large=True)
                self.assertEqual((os.path.basename(path), layout.file, layout.sheet), (written, written, sheet))
        with open(os.path.join(self.folder.name, "j.csv"), encoding="utf-8") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[:2], [["日期", "金额", "摘要"], ["2023-01-01", "1234.5", ""]])
        self.assertEqual(len(rows), 4)

    def test_xls_past_its_limit_stops(self):
        workbooks.MAX_SHEET_ROWS = 100
        with self.assertRaises(SystemExit) as stop:
            workbooks.write_sheet(self.layout("b.xls", 3), self.folder.name, large=True)
        self.assertIn("b.xls: 4 rows", str(stop.exception))


if __name__ == "__main__":
    unittest.main()
