"""`"mapping": "auto"` against the mapping a user would make by hand: the
bundled sample jobs (each has an -auto twin) and exports laid out as real
systems write them convert to the same workbook, cell for cell.

Usage: auto_mapping_test.py TABRIVO REPOSITORY_ROOT  (run by CTest)
"""
import json
import sys
import tempfile
import unittest
from pathlib import Path

import openpyxl

sys.path.insert(0, str(Path(__file__).parent))
import convert_test  # noqa: E402
from convert_test import run_convert, write_xlsx  # noqa: E402

# Fields a page offers as 有则选; every other field given is 必选.
IF_PRESENT = {"记账时间", "借贷方向", "期末方向", "会计日", "凭证种类", "编号"}
NOT_USED = "不适用"


def columns(*fields):
    return [{"title": f, "label": "其他" if f == NOT_USED else "有则选" if f in IF_PRESENT else "必选"}
            for f in fields]


def cells(path):
    """Every sheet's cells as stored (formulas as their text)."""
    book = openpyxl.load_workbook(path)
    return {sheet.title: [list(row) for row in sheet.iter_rows(values_only=True)] for sheet in book}


def first_difference(left, right):
    if list(left) != list(right):
        return f"sheets {list(left)} ≠ {list(right)}"
    for name in left:
        a, b = left[name], right[name]
        for number in range(max(len(a), len(b))):
            row_a = a[number] if number < len(a) else None
            row_b = b[number] if number < len(b) else None
            if row_a != row_b:
                return f"{name} row {number + 1}: {row_a} ≠ {row_b}"
    return None


# Each layout: the balance style, the files (name, sheet type, rows) and the
# mapping a user sets for each by hand, steps included.
LAYOUTS = [
    {
        "name": "two-row 期初|本期发生|余额 balance with text amounts; journal with voucher fields on first "
                "lines only and a 会计期间 column of 2020.5",
        "balanceStyle": "余额以借贷列反应方向",
        "files": [
            ("余额表.xlsx", "科目余额表", [
                ["科目余额表"],
                ["编制单位：宁波恒远机电有限公司    期间：2020年5月"],
                ["科目编码", "科目名称", "期初", None, "本期发生", None, "余额", None],
                [None, None, "方向", "金额", "借方", "贷方", "方向", "金额"],
                ["1001", "库存现金", "借", "3,200.00", "500.00", "200.00", "借", "3,500.00"],
                ["1002", "银行存款", "借", "80,000.00", "200.00", "500.00", "借", "79,700.00"],
                ["4001", "实收资本", "贷", "83,200.00", "0.00", "0.00", "贷", "83,200.00"],
            ], {"columns_name": columns("科目编号", "科目名称", "期初方向", "期初余额", "借方发生额", "贷方发生额",
                                        "期末方向", "期末余额"),
                # No 借贷方向 column: each account's own side comes from the
                # chart its balances' sides fit, switched on as the page asks.
                "before_num": 4, "checkbox": True, "direction_preset": "enterprise"}),
            ("序时账.xlsx", "序时账", [
                ["会计期间", "日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "制单"],
                ["2020.5", "2020-05-06", "记-1", "提现", "1001", "库存现金", 500, None, "张三"],
                [None, None, None, "提现", "1002", "银行存款", None, 500, None],
                ["2020.5", "2020-05-20", "记-2", "存现", "1002", "银行存款", 200, None, "张三"],
                [None, None, None, "存现", "1001", "库存现金", None, 200, None],
            ], {"columns_name": columns(NOT_USED, "记账时间", NOT_USED, "业务说明", "科目编号", "科目名称",
                                        "借方发生额", "贷方发生额", NOT_USED),
                "before_num": 1, "year": 2020, "steps": [
                    {"op": "fillDown", "columns": [0, 1, 2]},
                    {"op": "period", "column": 0, "into": ["会计年", "会计月"]},
                    {"op": "splitVoucher", "column": 2, "into": ["凭证种类", "凭证编号"]}]}),
        ],
    },
    {
        "name": "balance with code and name in one cell, a 合计 row and no 方向 column (enterprise chart); "
                "journal with 8-digit dates and one round 金额 beside 借贷; customers as [C001]名称",
        "balanceStyle": "余额分借贷两列",
        "files": [
            ("余额表.xlsx", "科目余额表", [
                ["科目", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
                ["1001 库存现金", 10000, 0, 0, 0, 10000, 0],
                ["1122 应收账款", 0, 0, 26000, 0, 26000, 0],
                ["1403 原材料", 0, 0, 18000, 0, 18000, 0],
                ["1405 库存商品", 20000, 0, 0, 15000, 5000, 0],
                ["2202 应付账款", 0, 0, 0, 18000, 0, 18000],
                ["4001 实收资本", 0, 30000, 0, 0, 0, 30000],
                ["6001 主营业务收入", 0, 0, 0, 26000, 0, 26000],
                ["6401 主营业务成本", 0, 0, 15000, 0, 15000, 0],
                ["合计", 30000, 30000, 59000, 59000, 74000, 74000],
            ], {"columns_name": columns(NOT_USED, "期初余额借方数", "期初余额贷方数", "借方发生额", "贷方发生额",
                                        "期末余额借方数", "期末余额贷方数"),
                "before_num": 1, "after_num": 1, "checkbox": True, "direction_preset": "enterprise",
                "steps": [{"op": "splitCodeName", "column": 0, "into": ["科目编号", "科目名称"]}]}),
            ("序时账.xlsx", "序时账", [
                ["日期", "凭证字", "凭证号", "摘要", "科目编码", "科目名称", "借贷", "金额"],
                ["20210503", "记", "0007", "采购钢材", "1403", "原材料", "借", 18000],
                ["20210503", "记", "0007", "采购钢材", "2202", "应付账款", "贷", 18000],
                ["20210511", "记", "0008", "销售产品", "1122", "应收账款", "借", 20000],
                ["20210511", "记", "0008", "销售产品", "1122", "应收账款", "借", 6000],
                ["20210511", "记", "0008", "销售产品", "6001", "主营业务收入", "贷", 26000],
                ["20210531", "记", "0009", "结转成本", "6401", "主营业务成本", "借", 15000],
                ["20210531", "记", "0009", "结转成本", "1405", "库存商品", "贷", 15000],
            ], {"columns_name": columns("记账时间", "凭证种类", "凭证编号", "业务说明", "科目编号", "科目名称",
                                        NOT_USED, NOT_USED),
                "before_num": 1, "year": 2021, "steps": [
                    {"op": "splitByDirection", "amount": 7, "direction": 6, "into": ["借方发生额", "贷方发生额"]}]}),
            ("客户余额.xlsx", "辅助科目余额表", [
                ["科目编码", "科目名称", "往来单位", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方",
                 "期末贷方"],
                ["1122", "应收账款", "[C001]无锡恒通电子", 0, 0, 20000, 0, 20000, 0],
                ["1122", "应收账款", "[C002]苏州佳禾食品", 0, 0, 6000, 0, 6000, 0],
            ], {"columns_name": columns("科目编号", "科目名称", NOT_USED, "期初借方", "期初贷方", "借方发生额",
                                        "贷方发生额", "期末借方", "期末贷方"),
                "before_num": 1, "checkbox": False,
                "steps": [{"op": "splitCodeName", "column": 2, "into": ["核算项目编号", "核算项目名称"]}]}),
            ("客户明细账.xlsx", "辅助明细账", [
                ["日期", "凭证字号", "科目编码", "科目名称", "往来单位", "摘要", "借方", "贷方"],
                ["2021-05-11", "记-0008", "1122", "应收账款", "[C001]无锡恒通电子", "销售产品", 20000, 0],
                ["2021-05-11", "记-0008", "1122", "应收账款", "[C002]苏州佳禾食品", "销售产品", 6000, 0],
            ], {"columns_name": columns("记账时间", NOT_USED, "科目编号", "科目名称", NOT_USED, "业务说明",
                                        "借方发生额", "贷方发生额"),
                "before_num": 1, "year": 2021, "steps": [
                    {"op": "splitVoucher", "column": 1, "into": ["凭证种类", "凭证编号"]},
                    {"op": "splitCodeName", "column": 4, "into": ["核算项目ID", "核算项目名称"]}]}),
        ],
    },
]


class AutoEqualsHand(unittest.TestCase):
    def convert(self, folder, style, files, auto):
        folder.mkdir()
        (folder / "in").mkdir()
        (folder / "out").mkdir()
        entries = []
        for name, sheet_type, rows, hand in files:
            write_xlsx(folder / "in" / name, rows)
            entries.append({"path": name, "sheetType": sheet_type, "mapping": "auto" if auto else hand})
        job = folder / "job.json"
        job.write_text(json.dumps({"balanceStyle": style, "folder": "in", "output": "out/前端数据.xlsx",
                                   "files": entries}, ensure_ascii=False), encoding="utf-8")
        result = run_convert(job)
        # A run whose checks only warn still writes its workbook.
        self.assertIn(result.returncode, (0, 1), result.stdout + result.stderr)
        return folder / "out" / "前端数据-1.xlsx", result

    def test_real_layouts_convert_with_auto_as_with_the_hand_made_mapping(self):
        for layout in LAYOUTS:
            with self.subTest(layout=layout["name"]), tempfile.TemporaryDirectory() as work:
                hand, hand_run = self.convert(Path(work) / "hand", layout["balanceStyle"], layout["files"], False)
                auto, auto_run = self.convert(Path(work) / "auto", layout["balanceStyle"], layout["files"], True)
                self.assertEqual(auto_run.returncode, hand_run.returncode, auto_run.stdout + auto_run.stderr)
                self.assertIsNone(first_difference(cells(hand), cells(auto)))

    def test_each_sample_job_converts_with_auto_as_with_its_mapping(self):
        jobs = sorted((Path(convert_test.ROOT) / "samples" / "jobs").glob("*-auto.json"))
        self.assertTrue(jobs)
        with tempfile.TemporaryDirectory() as work:
            for auto_job in jobs:
                hand_job = auto_job.with_name(auto_job.name.replace("-auto", ""))
                with self.subTest(job=hand_job.name):
                    outputs = []
                    for job in (hand_job, auto_job):
                        folder = Path(work) / job.stem
                        folder.mkdir()
                        result = run_convert(job, folder / "前端数据.xlsx", env_dir=folder)
                        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                        outputs.append(folder / "前端数据-1.xlsx")
                    self.assertIsNone(first_difference(*map(cells, outputs)))


if __name__ == "__main__":
    convert_test.TABRIVO, convert_test.ROOT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
