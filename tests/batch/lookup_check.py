"""What the import workbook's formulas give, read with openpyxl: stored results
as written, and results after LibreOffice has recalculated everything.

- problems(): error values, and looked-up names or directions that differ
  from 科目余额表-1 of file 1; differences(): stored results that differ from
  recalculated ones.
- recalculate(paths, out_dir, profile) opens all workbooks in ONE LibreOffice start (a
  start costs seconds), with every formula recalculated on loading and links
  to other workbooks updated from their files, and saves the results as
  copies in out_dir.

Usage as a script (the large tier): lookup_check.py FOLDER — checks the
import workbook files of one conversion in FOLDER (check_folder).
"""
import math
import re
import zipfile
import os
import signal
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from urllib.parse import unquote

import openpyxl

ERRORS = {"#N/A", "#VALUE!", "#REF!", "#NAME?", "#DIV/0!", "#NUM!", "#NULL!"}
# Per sheet kind: (key column, looked-up column, what it takes from 科目余额表-1).
LOOKUPS = {
    "凭证表": [("L", "M", "name")],
    "核算项目明细表": [("I", "J", "name")],
    "核算项目余额表": [("A", "B", "name"), ("A", "G", "direction")],
}

# Recalculate every formula when a workbook is loaded, and update links to
# other workbooks without asking.
PROFILE_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def recalculate(paths, out_dir, profile_dir):
    user = Path(profile_dir) / "user"
    user.mkdir(parents=True, exist_ok=True)
    (user / "registrymodifications.xcu").write_text(PROFILE_SETTINGS, encoding="utf-8")
    command = ["soffice", f"-env:UserInstallation={Path(profile_dir).resolve().as_uri()}", "--headless",
               "--norestore", "--convert-to", "xlsx", "--outdir", str(out_dir)] + [str(p) for p in paths]
    # A loaded machine now and then leaves LibreOffice stuck while starting:
    # end the whole process group (soffice.bin outlives its launcher) and
    # try once more.
    for attempt in (1, 2):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
        try:
            output, _ = process.communicate(timeout=240)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            if attempt == 2:
                raise
            continue
        if process.returncode != 0:
            raise RuntimeError(output)
        return [Path(out_dir) / Path(p).name for p in paths]


def balance_of(first_file):
    """Code -> (name, direction) of the first row with that code, as MATCH finds it."""
    sheet = openpyxl.load_workbook(first_file, data_only=True)["科目余额表-1"]
    found = {}
    for row in sheet.iter_rows(min_row=5, min_col=2, max_col=6, values_only=True):
        if row[0] is not None:
            found.setdefault(str(row[0]).lower(), {"name": row[1], "direction": row[4]})
    return found


def problems(paths, balance):
    """Error values in any sheet, and lookups that differ from the balance."""
    out = []
    for path in paths:
        book = openpyxl.load_workbook(path, data_only=True)
        for sheet in book.worksheets:
            for row in sheet.iter_rows():
                for cell in row:
                    if isinstance(cell.value, str) and cell.value in ERRORS:
                        out.append(f"{Path(path).name} {sheet.title}!{cell.coordinate}: {cell.value}")
            for key, looked_up, what in LOOKUPS.get(sheet.title.split("-")[0], []):
                for r in range(5, sheet.max_row + 1):
                    code = sheet[f"{key}{r}"].value
                    if code in (None, ""):
                        continue
                    expected = balance.get(str(code).lower(), {}).get(what)
                    got = sheet[f"{looked_up}{r}"].value
                    if got != expected:
                        out.append(f"{Path(path).name} {sheet.title}!{looked_up}{r}: {got!r}, not {expected!r}")
    return out


def formula_values(paths):
    """(file, sheet, cell) -> value of every formula cell."""
    values = {}
    for path in paths:
        formulas = openpyxl.load_workbook(path)
        results = openpyxl.load_workbook(path, data_only=True)
        for sheet in formulas.worksheets:
            for row in sheet.iter_rows():
                for cell in row:
                    if cell.data_type == "f":
                        value = results[sheet.title][cell.coordinate].value
                        values[(Path(path).name, sheet.title, cell.coordinate)] = "" if value is None else value
    return values


def differences(stored, recalculated):
    """Formula cells whose stored result differs from the recalculated one."""
    out = []
    for place, value in stored.items():
        other = recalculated.get(place, "")
        same = (math.isclose(value, other, abs_tol=1e-9) if isinstance(value, (int, float))
                and isinstance(other, (int, float)) else value == other)
        if not same:
            out.append(f"{place}: stored {value!r}, recalculated {other!r}")
    return out


def link_targets(path):
    """The targets of a workbook's external links, as written."""
    with zipfile.ZipFile(path) as package:
        names = [n for n in package.namelist() if n.startswith("xl/externalLinks/_rels/")]
        return [re.search(r'Target="([^"]*)"', package.read(n).decode("utf-8")).group(1) for n in names]


def check_folder(folder):
    """The import workbook files of one conversion in `folder`: their stored
    lookups; then all of them copied to another folder, where every link of
    a later file must name file 1 relative to that folder, and recalculated
    by LibreOffice. (Opened headless, LibreOffice computes external
    references from the linked sheet's cells cached in the link part; it
    does not re-read the linked file.)"""
    files = sorted(Path(folder).glob("*-[0-9]*.xlsx"), key=lambda p: int(p.stem.rsplit("-", 1)[1]))
    found = problems(files, balance_of(files[0]))
    with tempfile.TemporaryDirectory() as work:
        moved = Path(work) / "moved"
        moved.mkdir()
        copies = [Path(shutil.copy(f, moved)) for f in files]
        for later in copies[1:]:
            targets = [unquote(t) for t in link_targets(later)]
            if targets != [copies[0].name] or not (moved / targets[0]).is_file():
                found.append(f"{later.name}: links to {targets}, not to {copies[0].name} beside it")
        recalculated = recalculate(copies, Path(work) / "out", Path(work) / "profile")
        found += problems(recalculated, balance_of(copies[0]))
        found += differences(formula_values(copies), formula_values(recalculated))
    return found


if __name__ == "__main__":
    found = check_folder(sys.argv[1])
    print("\n".join(found[:50]) or "no problems")
    sys.exit(1 if found else 0)
