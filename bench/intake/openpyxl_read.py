#!/usr/bin/python3
"""openpyxl read-only: every value of the first sheet into a list of rows."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
rows = [list(row) for row in workbook.worksheets[0].iter_rows(values_only=True)]
print(f"rows: {len(rows)}")
