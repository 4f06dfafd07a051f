"""Sheet layouts and the .xlsx / .xls writers, with fixed document
dates and zip entry times so that regenerated files are identical."""

import csv
import datetime
import os
import zipfile
from dataclasses import dataclass, field

import openpyxl
from openpyxl.styles import Alignment, Font
from openpyxl.utils import get_column_letter
import xlwt

# Document dates and zip entry times of every generated workbook.
FIXED_TIME = datetime.datetime(2024, 1, 15, 9, 30, 0)


@dataclass
class Sheet:
    file: str
    sheet: str
    rows: list  # list of lists, all of the same length
    merges: list = field(default_factory=list)  # (row, col, row, col), 0-based inclusive
    bold_rows: int = 0  # rows at the top written bold (title and headers)
    widths: list = field(default_factory=list)
    amount_cols: tuple = ()  # columns written with a thousands format when numeric
    date_cols: tuple = ()  # columns holding datetime.date values


def write_xlsx(layout, path, write_only):
    wb = openpyxl.Workbook(write_only=write_only)
    ws = wb.create_sheet(layout.sheet) if write_only else wb.active
    if not write_only:
        ws.title = layout.sheet
    for i, w in enumerate(layout.widths):
        ws.column_dimensions[get_column_letter(i + 1)].width = w
    if write_only:
        for row in layout.rows:
            ws.append(row)
    else:
        bold = Font(bold=True)
        title = Font(bold=True, size=14)
        for r, row in enumerate(layout.rows):
            ws.append(row)
            for c, value in enumerate(row):
                if value is None:
                    continue
                cell = ws.cell(row=r + 1, column=c + 1)
                if r < layout.bold_rows:
                    cell.font = title if r == 0 else bold
                    cell.alignment = Alignment(horizontal="center")
                elif c in layout.amount_cols and isinstance(value, (int, float)):
                    cell.number_format = "#,##0.00"
                elif c in layout.date_cols and isinstance(value, datetime.date):
                    cell.number_format = "yyyy-mm-dd"
        for r1, c1, r2, c2 in layout.merges:
            ws.merge_cells(start_row=r1 + 1, start_column=c1 + 1, end_row=r2 + 1, end_column=c2 + 1)
    wb.properties.creator = "财务软件"
    wb.properties.lastModifiedBy = None
    wb.properties.created = FIXED_TIME
    wb.properties.modified = FIXED_TIME
    wb.save(path)
    fix_zip_times(path)


def fix_zip_times(path):
    """openpyxl stamps each zip entry with the current time; rewrite the
    archive with one fixed time so that regenerated files are identical."""
    with zipfile.ZipFile(path) as src:
        entries = [(info.filename, src.read(info.filename)) for info in src.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            dst.writestr(info, data)


def write_xls(layout, path):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet(layout.sheet)
    title = xlwt.easyxf("font: bold on, height 280; align: horiz center")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    merged = {(r1, c1): (r2, c2) for r1, c1, r2, c2 in layout.merges}
    covered = {(r, c) for r1, c1, r2, c2 in layout.merges for r in range(r1, r2 + 1)
               for c in range(c1, c2 + 1) if (r, c) != (r1, c1)}
    for i, w in enumerate(layout.widths):
        ws.col(i).width = int(w * 256)
    for r, row in enumerate(layout.rows):
        for c, value in enumerate(row):
            if (r, c) in covered:
                continue
            style = title if r == 0 else (bold if r < layout.bold_rows else xlwt.Style.default_style)
            if (r, c) in merged:
                r2, c2 = merged[(r, c)]
                ws.write_merge(r, r2, c, c2, value, style)
            elif value is not None:
                ws.write(r, c, value, style)
    wb.save(path)


# The most rows a sheet holds (.xlsx) and a BIFF8 sheet holds (.xls).
MAX_SHEET_ROWS = 1_048_576
MAX_XLS_ROWS = 65_536


def write_csv(layout, path):
    """UTF-8 CSV: dates as yyyy-mm-dd, numbers as Python writes them."""
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        for row in layout.rows:
            writer.writerow(["" if v is None else v.isoformat() if isinstance(v, datetime.date) else v
                             for v in row])


def write_sheet(layout, folder, large):
    """Writes the layout; one with more rows than a sheet holds becomes a CSV
    file of the same stem (changing layout.file and layout.sheet, which the
    job file then names)."""
    if len(layout.rows) > MAX_SHEET_ROWS:
        stem = os.path.splitext(layout.file)[0]
        layout.file = stem + ".csv"
        layout.sheet = stem
    path = os.path.join(folder, layout.file)
    if layout.file.endswith(".csv"):
        write_csv(layout, path)
    elif layout.file.endswith(".xls"):
        if len(layout.rows) > MAX_XLS_ROWS:
            raise SystemExit(f"{layout.file}: {len(layout.rows)} rows, more than an .xls sheet holds ({MAX_XLS_ROWS})")
        write_xls(layout, path)
    else:
        write_xlsx(layout, path, write_only=large)
    return path
