#!/usr/bin/env python3
"""`tabrivo.exe script` under Wine against the Linux build: one table of
command lines that names every command of the command table, run by both
from a folder with a Chinese name; their output must agree line for line
(path separators aside), and each line must end as the table says.

    script_commands.py LINUX_TABRIVO WINDOWS_TABRIVO_EXE [SAMPLES_DIR]

Wine must be set up (WINEPREFIX). Exits 1 on any difference.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FOLDER = "资料/导出"
BALANCE = FOLDER + "/科目余额表2023.xlsx"
JOURNAL = FOLDER + "/序时账2023.xlsx"
OUTPUT = "资料/输出/前端数据.xlsx"
# A balance sheet's mapping as the pages save it (the sample job's).
SAVED = {
    "columns_name": [{"title": t, "label": "必选"} for t in
                     ("科目编号", "科目名称", "期初数", "借方发生额", "贷方发生额", "期末数")],
    "year": 2023, "account_num": "1000", "account_name": "客商辅助", "before_num": 4, "after_num": 0,
    "column_name": "科目名称", "keywords": "合计",
    "borrow_direction": ["借", "贷", "贷", "贷", "借", "贷", "借", "贷", "借"], "checkbox": False,
}
EMPTY_GRID = {"data": [], "columns": [], "clearing": {}, "selectType": "余额以正负反应借贷方向"}
PAGE = {"sheetType": "科目余额表", "handle": "h1", "balanceStyle": "余额以正负反应借贷方向",
        "columns": [], "clearing": {}}

PLATFORM_OWN = "answered"
# (command, args, how the line ends): "reply", "rejected", an event name the
# line must send, or PLATFORM_OWN: answered at all, not compared with Linux. The table names every command; the order is a
# session's: the folder is read, a sheet opened and looked at, then released.
CASES = [
    ("clear_data", {}, "reply"),
    ("get_conversion", {}, "reply"),
    ("get_file_info", {"folderPath": FOLDER}, "reply"),
    ("get_file_info", {"folderPath": "资料/没有这个文件夹"}, "reply"),
    ("suggest_balance_style", {"folderPath": FOLDER}, "reply"),
    ("read_excel_file", {"path": BALANCE, "sheet": "科目余额表", "sheetType": "科目余额表"}, "reply"),
    ("read_excel_file", {"path": FOLDER + "/没有.xlsx", "sheet": "Sheet1", "sheetType": "序时账"},
     "read_excel_error"),
    ("open_sheet", {"path": BALANCE, "sheet": "科目余额表", "sheetType": "科目余额表"}, "reply"),
    ("get_sheet_rows", {"handle": "h1", "first": 0, "count": 3}, "reply"),
    ("get_sheet_rows", {"handle": "h99", "first": 0, "count": 3}, "rejected"),
    ("recognize_sheet", {"handle": "h1", "sheetType": "科目余额表", "style": "余额以正负反应借贷方向"}, "reply"),
    ("get_remembered_mapping", {"handle": "h1", "sheetType": "科目余额表", "balanceStyle": "余额以正负反应借贷方向"},
     "reply"),
    ("check_mapping", dict(PAGE, borrowing=[], checkbox=False), "reply"),
    ("preview_steps", dict(PAGE, first=0, count=3), "reply"),
    ("preview_directions", dict(PAGE, borrowing=[], checkbox=False), "reply"),
    ("confirm_mapping", dict(PAGE, borrowing=[], checkbox=False, filePath=BALANCE), "reply"),
    ("cleaning_balance", EMPTY_GRID, "reply"),
    ("cleaning_chronological", dict(EMPTY_GRID, filePath=JOURNAL), "reply"),
    ("cleaning_auxiliary", dict(EMPTY_GRID, filePath=FOLDER + "/辅助余额表2023.xlsx"), "reply"),
    ("cleaning_subsidiary", dict(EMPTY_GRID, filePath=FOLDER + "/辅助明细账2023.xlsx"), "reply"),
    ("release_sheet", {"handle": "h1"}, "reply"),
    ("save_config", {"fileName": BALANCE, "sheetName": "科目余额表",
                     "columns": [dict(column, background="", dataKey=index, width=120)
                                 for index, column in enumerate(SAVED["columns_name"])],
                     "clearing": {k: v for k, v in SAVED.items() if k not in ("columns_name", "borrow_direction",
                                                                              "checkbox")},
                     "borrowing": [{"borrowing": d} for d in SAVED["borrow_direction"]], "checkbox": False},
     "reply"),
    ("get_config", {"filePath": BALANCE, "sheetType": "科目余额表"}, "reply"),
    ("save_preferences", {"statementsAgreed": True, "lastFolder": FOLDER}, "reply"),
    ("get_preferences", {}, "reply"),
    ("save_excel_file", {"selectType": "余额以正负反应借贷方向", "filePath": OUTPUT}, "reply"),
    ("list_output_files", {"filePath": OUTPUT}, "reply"),
    ("clear_readed_excel_file", {"path": BALANCE, "old": "科目余额表"}, "reply"),
    # Would start another program: only its check runs here.
    ("open_output", {"path": OUTPUT, "folder": False}, "rejected"),
    # The help viewer differs by platform, and none shows without a display.
    ("open_file", {}, PLATFORM_OWN),
    # The update address is a closed port on this machine.
    ("request_version", {}, "reply"),
    ("get_web_addresses", {}, "reply"),
]


def run(command, folder, windows, script):
    env = dict(os.environ, TABRIVO_UPDATE_URL="http://127.0.0.1:9", TABRIVO_LOG="warning")
    data = folder.parent / "数据"
    if windows:
        env.update(TMP=str(folder.parent), LOCALAPPDATA=str(data), WINEDEBUG="-all")
    else:
        env.update(TMPDIR=str(folder.parent), XDG_DATA_HOME=str(data), XDG_RUNTIME_DIR="")
    result = subprocess.run(command, input=script.encode("utf-8"), capture_output=True, env=env,
                            timeout=600, cwd=folder)
    return result.returncode, result.stdout.decode("utf-8", "replace")


def answers(output):
    """The output's lines grouped by the command line they answer: its
    reply or rejection, then the events its work sent."""
    groups = []
    for line in output.splitlines():
        if not line.strip():
            continue
        record = json.loads(line)
        if "command" in record or not groups:
            groups.append([])
        groups[-1].append(record)
    return groups


def comparable(group):
    """The group as both platforms must agree on it: a folder's files come
    in the file system's order (NTFS sorts names, ext4 does not)."""
    answer = group[0]
    if answer.get("command") == "get_file_info" and isinstance(answer.get("reply"), list):
        status, files, message = answer["reply"]
        answer = dict(answer, reply=[status, sorted(files, key=lambda file: json.dumps(file, sort_keys=True)), message])
    return [answer] + group[1:]


def ending_problem(groups, index, expected):
    """Whether line `index` ended as expected. A line's events come after
    its reply or, for work done at once, before it: those between the
    replies of the lines before and after count."""
    group = groups[index]
    answer = group[0]
    if "rejected" in answer and "not found" in answer["rejected"]:
        return "unknown command"
    if expected == PLATFORM_OWN:
        return None if "reply" in answer or "rejected" in answer else "no answer"
    if expected in ("reply", "rejected"):
        return None if expected in answer else f"wanted {expected}, got {json.dumps(answer, ensure_ascii=False)[:200]}"
    around = (groups[index - 1][1:] if index > 0 else []) + group + (groups[index + 1] if index + 1 < len(groups) else [])
    events = [record.get("event") for record in around]
    return None if expected in events else f"wanted event {expected}, got {events}"


def main():
    # Absolute: the programs run from the scratch folders.
    linux, windows_exe = (str(Path(argument).resolve()) for argument in sys.argv[1:3])
    samples = Path(sys.argv[3] if len(sys.argv) > 3 else Path(__file__).resolve().parents[2] / "samples")
    script = "".join(json.dumps({"command": c, "args": a}, ensure_ascii=False) + "\n" for c, a, _ in CASES)
    outputs = {}
    with tempfile.TemporaryDirectory() as scratch:
        for side in ("linux", "windows"):
            root = Path(scratch) / side / "审计"
            shutil.copytree(samples / "exports" / "signed", root / FOLDER)
            (root / OUTPUT).parent.mkdir()
            command = ["wine", windows_exe, "script"] if side == "windows" else [linux, "script"]
            status, output = run(command, root, side == "windows", script)
            if status != 0:
                print(f"FAIL {side} run ended with {status}")
                return 1
            outputs[side] = output.replace("\\\\", "/")
    failed = 0
    linux_groups, windows_groups = answers(outputs["linux"]), answers(outputs["windows"])
    if len(linux_groups) != len(CASES) or len(windows_groups) != len(CASES):
        print(f"FAIL answered {len(linux_groups)} (Linux) and {len(windows_groups)} (Windows) of {len(CASES)} lines")
        return 1
    for index, ((command, _, expected), left, right) in enumerate(zip(CASES, linux_groups, windows_groups)):
        problem = ending_problem(windows_groups, index, expected)
        if problem is None and expected != PLATFORM_OWN and comparable(left) != comparable(right):
            problem = (f"differs from Linux: {json.dumps(left, ensure_ascii=False)[:300]} / "
                       f"{json.dumps(right, ensure_ascii=False)[:300]}")
        print(f"{'FAIL' if problem else 'ok  '} {command}" + (f": {problem}" if problem else ""))
        failed += problem is not None
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
