#!/usr/bin/env python3
"""Converts every sample job with the Linux build and with tabrivo.exe under
Wine, from and to folders with Chinese names, and compares what they write:
each import workbook cell for cell (values and formulas, every sheet) and
the run record apart from paths and times.

    compare_convert.py LINUX_TABRIVO WINDOWS_TABRIVO_EXE [SAMPLES_DIR]

Wine must be set up (WINEPREFIX); prints one line per job and a closing
"N passed, N failed" line; exits 1 when any job differs.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import openpyxl

# Keys of the run record whose values differ by nature between two runs.
VARYING_KEYS = {"started", "finished", "job", "path", "outputs", "program"}


def chinese_tree(root, samples, job_path):
    """Copies the job's exports to 导出/<name> and the job to 作业/; returns
    the copied job file. The job's paths stay relative, as a user writes them."""
    job = json.loads(job_path.read_text(encoding="utf-8"))
    exports = (job_path.parent / job["folder"]).resolve()
    target = root / "导出" / ("样本" + exports.name)
    shutil.copytree(exports, target)
    job["folder"] = "../导出/" + target.name
    job["output"] = "../输出/" + job_path.stem + "/前端数据.xlsx"
    (root / "作业").mkdir(parents=True, exist_ok=True)
    (root / "输出" / job_path.stem).mkdir(parents=True)
    copied = root / "作业" / ("作业" + job_path.name)
    copied.write_text(json.dumps(job, ensure_ascii=False, indent=1), encoding="utf-8")
    return copied


def run(command, folder, windows):
    env = dict(os.environ)
    if windows:
        env.update(TMP=str(folder), LOCALAPPDATA=str(folder), WINEDEBUG="-all")
    else:
        env.update(TMPDIR=str(folder), XDG_DATA_HOME=str(folder), XDG_RUNTIME_DIR="")
    return subprocess.run(command, capture_output=True, env=env, timeout=1800, cwd=folder)


def cells(path):
    book = openpyxl.load_workbook(path)
    return {sheet.title: {cell.coordinate: cell.value for row in sheet.iter_rows() for cell in row
                          if cell.value is not None}
            for sheet in book.worksheets}


def without_root(text, root):
    """`text` with the run's own folder (as Linux or Windows names it)
    written ROOT and its separators as /."""
    windows_root = "Z:" + str(root).replace("/", "\\")
    if windows_root not in text and str(root) not in text:
        return text
    return text.replace(windows_root, "ROOT").replace(str(root), "ROOT").replace("\\", "/")


def stable(value, root):
    if isinstance(value, dict):
        # The check report names the sources by path and its time: its
        # digest varies, its text is compared apart (report_text).
        return {key: stable(item, root) for key, item in value.items()
                if key not in VARYING_KEYS and not (key == "sha256" and "html" in str(value.get("path", "")))}
    if isinstance(value, list):
        return [stable(item, root) for item in value]
    if isinstance(value, str):
        return without_root(value, root)
    return value


def report_text(path, root):
    """The check report with the run's own folder and time taken out."""
    return [without_root(line, root) for line in path.read_text("utf-8").splitlines() if "生成时间" not in line]


def first_difference(a, b, where="$"):
    """Where two JSON values first differ, and how."""
    if isinstance(a, dict) and isinstance(b, dict):
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                return first_difference(a.get(key), b.get(key), f"{where}.{key}")
    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for index, (x, y) in enumerate(zip(a, b)):
            if x != y:
                return first_difference(x, y, f"{where}[{index}]")
    return f"{where}: {json.dumps(a, ensure_ascii=False)[:150]} / {json.dumps(b, ensure_ascii=False)[:150]}"


def compare_job(linux, windows_exe, samples, job_path, scratch):
    trees = {}
    for side in ("linux", "windows"):
        root = scratch / side / "审计资料"
        job = chinese_tree(root, samples, job_path)
        relative = os.path.relpath(job, root)
        if side == "linux":
            result = run([linux, "convert", relative], root, windows=False)
        else:
            result = run(["wine", windows_exe, "convert", relative.replace("/", "\\")], root, windows=True)
        if result.returncode not in (0, 1):
            return f"{side} run failed ({result.returncode}): {result.stderr.decode('utf-8', 'replace')[-500:]}"
        trees[side] = root / "输出" / job_path.stem
    linux_files = sorted(p.name for p in trees["linux"].iterdir())
    windows_files = sorted(p.name for p in trees["windows"].iterdir())
    if linux_files != windows_files:
        return f"different files: {linux_files} / {windows_files}"
    for name in linux_files:
        left, right = trees["linux"] / name, trees["windows"] / name
        if name.endswith(".xlsx"):
            a, b = cells(left), cells(right)
            if a.keys() != b.keys():
                return f"{name}: sheets {list(a)} / {list(b)}"
            for sheet in a:
                if a[sheet] != b[sheet]:
                    differing = [c for c in set(a[sheet]) | set(b[sheet]) if a[sheet].get(c) != b[sheet].get(c)]
                    cell = sorted(differing)[0]
                    return f"{name} {sheet}!{cell}: {a[sheet].get(cell)!r} / {b[sheet].get(cell)!r}"
        elif name.endswith(".html"):
            a = report_text(left, scratch / "linux" / "审计资料")
            b = report_text(right, scratch / "windows" / "审计资料")
            if a != b:
                line = next(index for index, (x, y) in enumerate(zip(a + [""], b + [""])) if x != y)
                return f"{name} line {line + 1}: {a[line][:150] if line < len(a) else ''!r} / " \
                       f"{b[line][:150] if line < len(b) else ''!r}"
        elif name.endswith(".json"):
            a = stable(json.loads(left.read_text("utf-8")), scratch / "linux" / "审计资料")
            b = stable(json.loads(right.read_text("utf-8")), scratch / "windows" / "审计资料")
            if a != b:
                return f"{name}: run records differ at {first_difference(a, b)}"
    return None


def main():
    # Absolute: the programs run from the scratch folders.
    linux, windows_exe = (str(Path(argument).resolve()) for argument in sys.argv[1:3])
    samples = Path(sys.argv[3] if len(sys.argv) > 3 else Path(__file__).resolve().parents[2] / "samples")
    passed = failed = 0
    with tempfile.TemporaryDirectory() as scratch_dir:
        for job_path in sorted((samples / "jobs").glob("*.json")):
            scratch = Path(scratch_dir) / job_path.stem
            problem = compare_job(linux, windows_exe, samples, job_path, scratch)
            print(f"{'FAIL' if problem else 'ok  '} {job_path.name}" + (f": {problem}" if problem else ""))
            passed += problem is None
            failed += problem is not None
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
