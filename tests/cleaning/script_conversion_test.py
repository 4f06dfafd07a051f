"""A whole conversion through `tabrivo script`, the way the pages drive it:
get_file_info, read_excel_file (real grids read from .xlsx files),
the four cleaning commands with those grids, save_excel_file. The driver
sends the next line only after the previous one has settled, so each grid
comes back from its data event before the cleaning that uses it is sent.

Usage: script_conversion_test.py TABRIVO  (run by CTest)
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import openpyxl

TABRIVO = None


def write_xlsx(path, rows):
    book = openpyxl.Workbook()
    book.active.title = "数据"
    for row in rows:
        book.active.append(row)
    book.save(path)


def columns(titles):
    labels = {"不适用": "其他"}
    return [{"dataKey": i, "title": t, "label": labels.get(t, "必选"), "width": 160,
             "background": "#efefef", "padding": 0, "repeat": False} for i, t in enumerate(titles)]


def clearing(**changes):
    record = {"year": 2023, "account_num": "1000", "account_name": "客商辅助", "before_num": 1,
              "after_num": 0, "column_name": "", "keywords": ""}
    record.update(changes)
    return record


class Script:
    """One `tabrivo script` process, fed a line at a time."""

    def __init__(self, temp):
        self.process = subprocess.Popen([TABRIVO, "script"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8",
                                        env=dict(os.environ, TMPDIR=temp, XDG_DATA_HOME=temp,
                                                 XDG_RUNTIME_DIR=""))

    def call(self, command, args, until):
        """Sends one command; returns (reply, events) once `until` has been seen
        (an event name) or, with until=None, once the reply has come."""
        self.process.stdin.write(json.dumps({"command": command, "args": args}, ensure_ascii=False) + "\n")
        self.process.stdin.flush()
        replied, reply, events = False, None, []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise AssertionError(f"{command}: the runner ended early")
            message = json.loads(line)
            if "rejected" in message:
                raise AssertionError(f"{command} rejected: {message['rejected']}")
            if "reply" in message:
                replied, reply = True, message["reply"]
            else:
                events.append((message["event"], message["payload"]))
            if replied and (until is None or any(name in until for name, _ in events)):
                return reply, events

    def close(self):
        self.process.stdin.close()
        status = self.process.wait(timeout=60)
        self.process.stdout.close()
        return status


class ScriptConversion(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.folder = Path(self.temp.name) / "账套"
        self.folder.mkdir()
        write_xlsx(self.folder / "余额.xlsx", [
            ["科目编码", "科目名称", "方向", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
            ["1001", "库存现金", "借", 100, 0, 50, 0, 150, 0],
            [1122, "应收账款", "借", 0, 0, 200, 0, 200, 0],
            ["112201", "客户甲", "借", 0, 0, 200, 0, 200, 0],
            ["6001", "主营业务收入", "贷", 0, 0, 0, 250, 0, 250],
        ])
        write_xlsx(self.folder / "序时账.xlsx", [
            ["日期", "年", "月", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
            ["2023-01-05", "2023", "01", "记-1", "收现", "1001", "库存现金", "50.00", 0],
            ["2023-01-05", "2023", "01", "记-1", "收现", "6001", "主营业务收入", 0, "50.00"],
            ["2023-02-06", "2023", "02", "记-2", "赊销", "112201", "客户甲", "1,200.00", 0],
            ["2023-02-06", "2023", "02", "记-2", "赊销", "6001", "主营业务收入", 0, "1,200.00"],
        ])
        write_xlsx(self.folder / "辅助余额.xlsx", [
            ["科目编码", "科目名称", "项目编码", "项目名称", "期初借方", "期初贷方", "本期借方", "本期贷方",
             "期末借方", "期末贷方", "类型编号", "类型名称"],
            ["112201", "客户甲", "C001", "甲公司", 0, 0, 1200, 0, 1200, 0, "1000", "客商辅助"],
        ])
        write_xlsx(self.folder / "辅助明细.xlsx", [
            ["日期", "年", "月", "凭证号", "摘要", "科目编码", "项目编码", "项目名称", "借方", "贷方", "类型编号",
             "类型名称"],
            ["2023-02-06", "2023", "02", "记-2", "赊销", "112201", "C001", "甲公司", 1200, 0, "1000", "客商辅助"],
        ])
        self.script = Script(self.temp.name)

    def tearDown(self):
        self.script.close()
        self.temp.cleanup()

    def read(self, name, sheet_type, data_event):
        path = str(self.folder / name)
        _, events = self.script.call("read_excel_file", {"path": path, "sheet": "数据", "sheetType": sheet_type},
                                     until={data_event, "read_excel_error"})
        self.assertEqual(events[-1][0], data_event, events)
        return path, events[-1][1]

    def clean(self, command, done, path, grid, titles, **parameters):
        _, events = self.script.call(command, {"data": grid, "columns": columns(titles),
                                               "clearing": clearing(**parameters),
                                               "selectType": "余额分借贷两列", "filePath": path},
                                     until={done, command.replace("cleaning_", "") + "_error",
                                            "chronological_error", "subsidiary_error"})
        self.assertEqual(events, [(done, "")])

    def test_a_whole_conversion(self):
        reply, _ = self.script.call("get_file_info", {"folderPath": str(self.folder)}, until=None)
        self.assertEqual(reply[0], 200)
        self.assertEqual(sorted(f["file_path"] for f in reply[1]),
                         sorted(str(self.folder / n) for n in ["余额.xlsx", "序时账.xlsx", "辅助余额.xlsx", "辅助明细.xlsx"]))

        path, grid = self.read("余额.xlsx", "科目余额表", "balance_data")
        self.assertEqual(grid[2][0], 1122)  # a code stored as a number reads as a number
        self.clean("cleaning_balance", "cleaned_balance", path, grid,
                   ["科目编号", "科目名称", "借贷方向", "期初余额借方数", "期初余额贷方数", "借方发生额", "贷方发生额",
                    "期末余额借方数", "期末余额贷方数"])

        path, grid = self.read("序时账.xlsx", "序时账", "voucher_data")
        for row in grid:
            row.append("记账凭证")  # the voucher type the page adds
        self.clean("cleaning_chronological", "cleaned_chronological", path, grid,
                   ["记账时间", "会计年", "会计月", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额",
                    "贷方发生额", "凭证种类"])

        path, grid = self.read("辅助余额.xlsx", "辅助科目余额表", "auxiliary_data")
        self.clean("cleaning_auxiliary", "cleaned_auxiliary", path, grid,
                   ["科目编号", "科目名称", "核算项目编号", "核算项目名称", "期初借方", "期初贷方", "借方发生额", "贷方发生额",
                    "期末借方", "期末贷方", "核算项目类型编号", "核算项目类型名称"])

        path, grid = self.read("辅助明细.xlsx", "辅助明细账", "subsidiary_data")
        for row in grid:
            row.append("记账凭证")
        self.clean("cleaning_subsidiary", "cleaned_subsidiary", path, grid,
                   ["记账时间", "会计年", "会计月", "凭证编号", "业务说明", "科目编号", "核算项目ID", "核算项目名称",
                    "借方发生额", "贷方发生额", "核算项目类型编号", "核算项目类型名称", "凭证种类"])

        output = Path(self.temp.name) / "前端数据.xlsx"
        _, events = self.script.call("save_excel_file", {"selectType": "余额分借贷两列", "filePath": str(output)},
                                     until={"change_finish", "warring_finish", "write_error"})
        self.assertEqual(events[-1], ("change_finish", "生成前端数据完成，文件储存在：前端数据-*.xlsx"))
        book = openpyxl.load_workbook(Path(self.temp.name) / "前端数据-1.xlsx")
        self.assertEqual(book.sheetnames[:4], ["科目余额表-1", "凭证表-1", "核算项目余额表-1", "核算项目明细表-1"])
        self.assertEqual(book["科目余额表-1"]["B6"].value, "1122")
        vouchers = book["凭证表-1"]
        # Amount texts with separators became numbers.
        self.assertIn(1200, [vouchers.cell(row, column).value for row in range(5, 9) for column in range(1, 30)])

    def test_a_cleaning_failure_reaches_the_page_as_its_error_event(self):
        path, grid = self.read("序时账.xlsx", "序时账", "voucher_data")
        # No 科目编号 column: the cleaning refuses with its message.
        _, events = self.script.call("cleaning_chronological", {
            "data": grid, "columns": columns(["记账时间", "会计年", "会计月", "凭证编号", "业务说明", "不适用", "科目名称",
                                              "借方发生额", "贷方发生额"]),
            "clearing": clearing(), "selectType": "余额分借贷两列", "filePath": path},
            until={"cleaned_chronological", "chronological_error"})
        self.assertEqual(len(events), 1)
        self.assertEqual(events[0][0], "chronological_error")
        self.assertIn("科目编号", events[0][1])


if __name__ == "__main__":
    TABRIVO = sys.argv.pop(1)
    unittest.main(verbosity=2)
