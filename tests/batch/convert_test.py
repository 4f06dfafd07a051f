"""End-to-end runs of `tabrivo convert`: the bundled sample jobs, and small
jobs that show each way a run can end.

Usage: convert_test.py TABRIVO REPOSITORY_ROOT  (run by CTest)
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import openpyxl

sys.path.insert(0, str(Path(__file__).parent))
import lookup_check  # noqa: E402

TABRIVO = None
ROOT = None

BALANCE_COLUMNS = ["科目编号", "科目名称", "期初余额借方数", "期初余额贷方数",
                   "借方发生额", "贷方发生额", "期末余额借方数", "期末余额贷方数"]
JOURNAL_COLUMNS = ["记账时间", "凭证编号", "业务说明", "科目编号", "科目名称", "借方发生额", "贷方发生额"]
AUX_BALANCE_COLUMNS = ["科目编号", "科目名称", "核算项目编号", "核算项目名称", "期初借方", "期初贷方",
                       "借方发生额", "贷方发生额", "期末借方", "期末贷方"]
AUX_DETAIL_COLUMNS = ["记账时间", "凭证编号", "业务说明", "科目编号", "核算项目ID", "核算项目名称",
                      "借方发生额", "贷方发生额"]


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def write_xlsx(path, rows, first_row=1):
    book = openpyxl.Workbook()
    sheet = book.active
    for offset, row in enumerate(rows):
        for column, value in enumerate(row, start=1):
            if value is not None:
                sheet.cell(first_row + offset, column, value)
    book.save(path)


def mapping(columns, **parameters):
    labels = {"记账时间": "有则选", "借贷方向": "有则选"}
    names = [{"title": c, "label": labels.get(c, "必选")} for c in columns]
    return dict(columns_name=names, **parameters)


def run_convert(job_path, output=None, env_dir=None, extra=()):
    command = [TABRIVO, "convert", str(job_path), *extra]
    if output:
        command += ["--output", str(output)]
    # Working files and saved mappings stay in the test's own folder.
    folder = str(env_dir or Path(job_path).parent)
    env = dict(os.environ, TMPDIR=folder, XDG_DATA_HOME=folder, XDG_RUNTIME_DIR="")
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)


# Per sheet kind: (header cell, its text), (column of the running number or
# None), column of the account code, and a column holding the lookup formula.
SHEET_CELLS = {
    "科目余额表": (("B4", "科目编号"), "A", "B", None),
    "凭证表": (("L4", "科目编号"), "A", "L", "M"),
    "核算项目余额表": (("A4", "科目编号"), None, "A", "B"),
    "核算项目明细表": (("I4", "科目编号"), "A", "I", "J"),
}


class SampleJobs(unittest.TestCase):
    """Every job under samples/jobs converts cleanly."""

    def check_first_row(self, name, sheet):
        (header_cell, header), number_column, code_column, lookup_column = SHEET_CELLS[name.split("-")[0]]
        # Row 4 is the header; data start at row 5 with an account code as text.
        self.assertEqual(sheet[header_cell].value, header, name)
        code = sheet[f"{code_column}5"].value
        self.assertIsInstance(code, str, name)
        self.assertTrue(code[:1].isdigit(), (name, code))
        if number_column:
            # Running numbers are texts and go on across sheets, so only check the type.
            self.assertTrue(str(sheet[f"{number_column}5"].value).isdigit(), name)
        if lookup_column:
            # File 1 holds 科目余额表-1 and looks it up in itself.
            formula = sheet[f"{lookup_column}5"].value
            self.assertIn("'科目余额表-1'!", formula, name)

    def test_every_sample_job_converts(self):
        jobs = sorted((ROOT / "samples" / "jobs").glob("*.json"))
        self.assertTrue(jobs, "no sample jobs")
        with tempfile.TemporaryDirectory() as work:
            outputs = []
            for job in jobs:
                with self.subTest(job=job.name):
                    folder = Path(work) / job.stem
                    folder.mkdir()
                    result = run_convert(job, folder / "前端数据.xlsx", env_dir=folder)
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn("生成前端数据完成，文件储存在：", result.stdout)
                    self.check_outputs(json.loads(job.read_text(encoding="utf-8")), folder)
                    # The samples are small: one file each, which can be moved on its own.
                    self.assertEqual([p.name for p in folder.glob("前端数据-*.xlsx")], ["前端数据-1.xlsx"])
                    outputs.append(Path(shutil.copy(folder / "前端数据-1.xlsx", Path(work) / f"{job.stem}.xlsx")))
            self.check_formula_results(outputs, Path(work))

    def check_formula_results(self, outputs, work):
        """Stored results as readers see them without recalculating, then the
        same files recalculated by LibreOffice (all in one start; the "auto"
        twins hold the same books, so their stored results suffice)."""
        stored = {}
        for path in outputs:
            self.assertEqual(lookup_check.problems([path], lookup_check.balance_of(path)), [], path.name)
            if not path.stem.endswith("-auto"):
                stored.update(lookup_check.formula_values([path]))
        if shutil.which("soffice") is None:
            self.skipTest("soffice not found: install libreoffice-calc-nogui to recalculate the outputs")
        outputs = [path for path in outputs if not path.stem.endswith("-auto")]
        recalculated = lookup_check.recalculate(outputs, work / "recalculated", work / "profile")
        for path in recalculated:
            self.assertEqual(lookup_check.problems([path], lookup_check.balance_of(path)), [], path.name)
        self.assertEqual(lookup_check.differences(stored, lookup_check.formula_values(recalculated)), [])

    def check_outputs(self, job, folder):
        record = json.loads((folder / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual(record["outcome"], "change_finish")
        self.assertEqual(record["exitStatus"], 0)
        # The sample books agree with themselves: every check passes, and every
        # source sheet's rows are accounted for.
        self.assertEqual([(c["id"], c["status"]) for c in record["checks"] if c["status"] != "pass"], [])
        self.assertEqual(len(record["checks"]), 13)
        self.assertEqual(len(record["rows"]), len(job["files"]))
        for rows in record["rows"]:
            removed = sum(rule["count"] for rule in rows["removed"])
            self.assertEqual(rows["rows_written"] + removed, rows["rows_in_sheet"], rows["file"])
        self.assertEqual(record["report"]["sha256"], sha256(record["report"]["path"]))
        self.assertEqual(len(record["inputs"]), len(job["files"]))
        for entry in record["inputs"] + record["outputs"]:
            self.assertEqual(entry["sha256"], sha256(entry["path"]), entry["path"])
        self.assertTrue(record["outputs"])

        types = {f["sheetType"] for f in job["files"]}
        sheets = []
        for entry in record["outputs"]:
            book = openpyxl.load_workbook(entry["path"])
            sheets += book.sheetnames
            for name in book.sheetnames:
                if name.split("-")[0] in SHEET_CELLS:
                    self.check_first_row(name, book[name])
        self.assertIn("科目余额表-1", sheets)
        self.assertIn("凭证表-1", sheets)
        if "辅助科目余额表" in types:
            self.assertIn("核算项目余额表-1", sheets)
        if "辅助明细账" in types:
            self.assertIn("核算项目明细表-1", sheets)


class TamperedSample(unittest.TestCase):
    """A copy of the two-columns sample with one fault fails exactly the
    checks that should catch it: the run still writes its files, says which
    checks did not pass and ends with status 1."""

    JOURNAL = "序时账2023.xlsx"

    def run_tampered(self, tamper):
        with tempfile.TemporaryDirectory() as work:
            folder = Path(work)
            shutil.copytree(ROOT / "samples" / "exports" / "two-columns", folder / "in")
            (folder / "out").mkdir()
            book = openpyxl.load_workbook(folder / "in" / self.JOURNAL)
            tamper(book.active)
            book.save(folder / "in" / self.JOURNAL)
            job = json.loads((ROOT / "samples" / "jobs" / "two-columns.json").read_text(encoding="utf-8"))
            job.update(folder="in", output="out/前端数据.xlsx")
            job_path = folder / "job.json"
            job_path.write_text(json.dumps(job, ensure_ascii=False), encoding="utf-8")
            result = run_convert(job_path)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("文件已生成，但有", result.stdout)
            record = json.loads((folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
            self.assertTrue((folder / "out" / "前端数据-检查报告.html").is_file())
            return {c["id"] for c in record["checks"] if c["status"] != "pass"}, record

    def test_each_fault_fails_the_checks_that_should_catch_it(self):
        # Row 5 is the 6001 credit line of voucher 记-1; row 6 its 22210102 line.
        def change_amount(sheet):
            sheet["G5"] = sheet["G5"].value + 100

        def remove_line(sheet):
            sheet.delete_rows(6)

        def rename_code(sheet):
            sheet["D5"] = 6009

        cases = [
            ("one journal amount changed", change_amount, {"voucher_balance", "journal_turnover", "total_rows"}),
            ("one voucher line removed", remove_line, {"voucher_balance", "journal_turnover", "total_rows"}),
            ("an account code renamed", rename_code, {"journal_codes", "journal_turnover"}),
        ]
        for name, tamper, expected in cases:
            with self.subTest(name):
                failed, record = self.run_tampered(tamper)
                self.assertEqual(failed, expected)
                voucher = next(c for c in record["checks"] if c["id"] == "journal_turnover")
                self.assertTrue(voucher["examples"], voucher)


class SmallJobs(unittest.TestCase):
    """Small made-up workbooks, one way of ending each."""

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = Path(self.work.name)
        (self.folder / "in").mkdir()
        (self.folder / "out").mkdir()
        write_xlsx(self.folder / "in" / "余额.xlsx", [
            ["科目余额表"],
            ["科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
            ["1001", "库存现金", 100, 0, 50, 0, 150, 0],
            ["1122", "应收账款", 0, 0, 200, 0, 200, 0],
            ["112201", "客户甲", 0, 0, 200, 0, 200, 0],
            ["4001", "实收资本", 0, 100, 0, 0, 0, 100],
            ["6001", "主营业务收入", 0, 0, 0, 250, 0, 250],
            ["合计", None, 100, 100, 250, 250, 350, 350],
        ])
        write_xlsx(self.folder / "in" / "序时账.xlsx", [
            ["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
            ["2023-01-05", "记-1", "收现", "1001", "库存现金", 50, 0],
            ["2023-01-05", "记-1", "收现", "6001", "主营业务收入", 0, 50],
            ["2023-02-06", "记-2", "赊销", "112201", "客户甲", 200, 0],
            ["2023-02-06", "记-2", "赊销", "6001", "主营业务收入", 0, 200],
        ])
        self.files = [
            {"path": "余额.xlsx", "sheetType": "科目余额表",
             "mapping": mapping(BALANCE_COLUMNS, before_num=2, after_num=1, checkbox=True)},
            {"path": "序时账.xlsx", "sheetType": "序时账",
             "mapping": mapping(JOURNAL_COLUMNS, year=2023, before_num=1)},
        ]

    def tearDown(self):
        self.work.cleanup()

    def write_job(self, **changes):
        job = {"balanceStyle": "余额分借贷两列", "folder": "in", "output": "out/前端数据.xlsx",
               "files": self.files}
        job.update(changes)
        path = self.folder / "job.json"
        path.write_text(json.dumps(job, ensure_ascii=False), encoding="utf-8")
        return path

    def add_auxiliary(self, detail_voucher="记-2"):
        write_xlsx(self.folder / "in" / "辅助余额.xlsx", [
            ["科目编码", "科目名称", "项目编码", "项目名称", "期初借方", "期初贷方", "本期借方", "本期贷方",
             "期末借方", "期末贷方"],
            ["112201", "客户甲", "C001", "甲公司", 0, 0, 200, 0, 200, 0],
        ])
        write_xlsx(self.folder / "in" / "辅助明细.xlsx", [
            ["日期", "凭证号", "摘要", "科目编码", "项目编码", "项目名称", "借方", "贷方"],
            ["2023-02-06", detail_voucher, "赊销", "112201", "C001", "甲公司", 200, 0],
        ])
        self.files += [
            {"path": "辅助余额.xlsx", "sheetType": "辅助科目余额表",
             "mapping": mapping(AUX_BALANCE_COLUMNS, before_num=1)},
            {"path": "辅助明细.xlsx", "sheetType": "辅助明细账",
             "mapping": mapping(AUX_DETAIL_COLUMNS, year=2023, before_num=1)},
        ]

    def test_a_clean_run_ends_with_status_0_and_a_record(self):
        self.add_auxiliary()
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Not a terminal: progress comes as plain lines, in order.
        lines = result.stdout.splitlines()
        self.assertIn("正在读取 余额.xlsx（科目余额表）……", lines)
        self.assertIn("请稍后…………正在检查所需数据的完整性…………", lines)
        self.assertIn("生成前端数据完成，文件储存在：前端数据-*.xlsx", lines)
        self.assertNotIn("\r", result.stdout)
        output = self.folder / "out" / "前端数据-1.xlsx"
        self.assertIn("  " + str(output), lines)

        book = openpyxl.load_workbook(output)
        # Column A numbers the rows; the account code follows.
        self.assertEqual([book["科目余额表-1"].cell(5, c).value for c in (1, 2, 3)], ["1", "1001", "库存现金"])
        self.assertEqual(book["凭证表-1"].cell(5, 4).value, "01")  # 会计月 from the posting date
        self.assertIn("核算项目明细表-1", book.sheetnames)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual([o["sha256"] for o in record["outputs"]], [sha256(output)])
        self.assertEqual(record["mappings"][1]["mapping"]["year"], 2023)

    def test_examples_name_the_sheet_rows_of_a_sheet_that_starts_below_row_1(self):
        # The used range starts at row 3: the header is row 3, the lines rows 4 to 7.
        book = openpyxl.Workbook()
        sheet = book.active
        lines = [
            ["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
            ["2023-01-05", "记-1", "收现", "1001", "库存现金", 50, 0],
            ["2023-01-05", "记-1", "收现", "6001", "主营业务收入", 0, 45],
            ["2023-02-06", "记-2", "赊销", "112201", "客户甲", 200, 0],
            ["2023-02-06", "记-2", "赊销", "6001", "主营业务收入", 0, 200],
        ]
        for offset, line in enumerate(lines):
            for column, value in enumerate(line, start=1):
                sheet.cell(3 + offset, column, value)
        book.save(self.folder / "in" / "序时账.xlsx")
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        vouchers = next(c for c in record["checks"] if c["id"] == "voucher_balance")
        self.assertEqual(vouchers["status"], "fail")
        self.assertEqual({e["row"] for e in vouchers["examples"]}, {4})
        journal = next(r for r in record["rows"] if r["sheet_type"] == "序时账")
        self.assertEqual(journal["removed"][0]["first_rows"], [3])

    def test_the_balances_title_period_is_compared_with_the_journals_year(self):
        cases = [
            ("no period in the title", "科目余额表", "not_checked", "都未注明期间，未核对"),
            ("the same year", "期间：2023年1期至2023年12期", "pass", "在余额表期间2023年1月至2023年12月内"),
            ("another year", "会计期间: 2022.01-2022.12", "fail", "序时账属于2023年，余额表期间是2022年1月至2022年12月（第1行）"),
            ("a printed date is no period", "打印日期：2022-01-05", "not_checked", "都未注明期间，未核对"),
        ]
        for name, title, status, finding in cases:
            with self.subTest(name):
                book = openpyxl.load_workbook(self.folder / "in" / "余额.xlsx")
                book.active["A1"] = title
                book.save(self.folder / "in" / "余额.xlsx")
                result = run_convert(self.write_job(), extra=("--overwrite",))
                record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
                period = next(c for c in record["checks"] if c["id"] == "period")
                self.assertEqual(period["status"], status, result.stdout)
                self.assertIn(finding, period["finding"])
                if status == "fail":
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(period["examples"][0]["row"], 1)

    def test_a_period_column_read_as_the_month_is_marked_and_fails(self):
        # An export whose 期间 column ("2020.5") was mapped as 会计月.
        write_xlsx(self.folder / "in" / "序时账.xlsx", [
            ["期间", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
            ["2020.5", "记-1", "收现", "1001", "库存现金", 50, 0],
            ["2020.5", "记-1", "收现", "6001", "主营业务收入", 0, 50],
            ["2020.5", "记-2", "赊销", "112201", "客户甲", 200, 0],
            ["2020.5", "记-2", "赊销", "6001", "主营业务收入", 0, 200],
        ])
        columns = ["会计月"] + JOURNAL_COLUMNS[1:]
        self.files[1]["mapping"] = mapping(columns, year=2023, before_num=1)
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("全部检查通过", result.stdout)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        fields = next(c for c in record["checks"] if c["id"] == "field_values")
        self.assertEqual(fields["status"], "fail", fields)
        # The posting date built from it (2023-2020.5-28) is no date either.
        self.assertIn("会计月4个", fields["finding"])
        self.assertIn("记账时间4个", fields["finding"])
        month = [e for e in fields["examples"] if e["amounts"].startswith("会计月：")]
        self.assertEqual([e["row"] for e in month], [2, 3, 4, 5])
        self.assertEqual(month[0]["amounts"], "会计月：2020.5（应为1至12的月份）")
        book = openpyxl.load_workbook(self.folder / "out" / "前端数据-1.xlsx")
        self.assertEqual({book["凭证表-1"].cell(row, 4).value for row in range(5, 9)}, {"数据错误"})

    def test_sides_against_the_chart_warn_and_name_the_preset(self):
        # 6401 主营业务成本 takes 贷 from the first-digit table; the codes show
        # the enterprise chart, where it is 借.
        book = openpyxl.load_workbook(self.folder / "in" / "余额.xlsx")
        book.active.insert_rows(8)
        for column, value in enumerate(["6401", "主营业务成本", 0, 0, 0, 0, 0, 0], start=1):
            book.active.cell(8, column, value)
        book.save(self.folder / "in" / "余额.xlsx")
        for preset, returncode, status in [(None, 1, "warning"), ("enterprise", 0, "pass")]:
            with self.subTest(preset=preset):
                if preset:
                    self.files[0]["mapping"]["direction_preset"] = preset
                result = run_convert(self.write_job(), extra=("--overwrite",))
                self.assertEqual(result.returncode, returncode, result.stdout + result.stderr)
                record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
                sides = next(c for c in record["checks"] if c["id"] == "balance_directions")
                self.assertEqual(sides["status"], status, sides)
                if status == "warning":
                    self.assertIn("改用预设“企业会计准则科目表”", sides["finding"])
                    self.assertEqual([e["code"] for e in sides["examples"]], ["6401"])

    def test_a_header_only_balance_is_not_checked_and_dated_by_its_file_name(self):
        write_xlsx(self.folder / "in" / "科目余额表_202106.xlsx", [
            ["科目余额表"],
            ["科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
        ])
        self.files[0].update(path="科目余额表_202106.xlsx")
        self.files[0]["mapping"].update(after_num=0)
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertNotIn("全部检查通过", result.stdout)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        statuses = {c["id"]: c["status"] for c in record["checks"]}
        for check in ("balance_roll_forward", "balance_hierarchy", "trial_balance", "balance_directions",
                      "journal_turnover"):
            self.assertEqual(statuses[check], "not_checked", check)
        period = next(c for c in record["checks"] if c["id"] == "period")
        self.assertEqual(period["status"], "fail", period)
        self.assertIn("余额表期间是2021年6月（文件名）", period["finding"])
        self.assertEqual(period["examples"][0]["amounts"], "余额表期间：2021年6月（文件名）")
        codes = next(c for c in record["checks"] if c["id"] == "journal_codes")
        self.assertIn("因为科目余额表没有科目", codes["finding"])
        self.assertIn("[未核对] 科目余额勾稽", result.stdout)
        self.assertIn("未核对（没有可比较的数据）：", result.stdout)

    def test_checks_that_compare_nothing_alone_end_with_status_0_and_are_named(self):
        # No period anywhere: the period check compares nothing.
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("文件已生成，有1项检查没有可比较的数据，未核对", result.stdout)
        self.assertIn("未核对（没有可比较的数据）：会计期间一致", result.stdout)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual(record["exitStatus"], 0)
        self.assertEqual([c["id"] for c in record["checks"] if c["status"] != "pass"], ["period"])

    def test_unmatched_detail_lines_end_with_status_1(self):
        self.add_auxiliary(detail_voucher="记-99")
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("生成前端数据完成，但数据有错误", result.stdout)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual(record["outcome"], "warring_finish")

    def test_failures_end_with_status_2_and_their_message(self):
        cases = [
            ("a job that is not JSON", None, "不是有效的 JSON"),
            ("a missing file", lambda: self.files.append(
                {"path": "无.xlsx", "sheetType": "辅助明细账", "mapping": "saved"}), "找不到文件"),
            ("a file the scan cannot open", lambda: (
                (self.folder / "in" / "坏.xlsx").write_bytes(b"PK\x03\x04 cut short"),
                self.files.append({"path": "坏.xlsx", "sheetType": "辅助明细账", "mapping": "saved"})),
             "坏.xlsx 无法打开：文件已损坏。"),
            ("a mapping that lacks a required field", lambda: self.files[0].update(
                mapping=mapping(BALANCE_COLUMNS[:-1] + ["不适用"], before_num=2, checkbox=True)),
             "余额.xlsx（科目余额表）：表头必须包含：期末余额贷方数"),
            ("a field mapped twice, named by column", lambda: self.files[1].update(
                mapping=mapping(["科目名称"] + JOURNAL_COLUMNS[1:], before_num=1)),
             "序时账.xlsx（序时账）：存在除‘不适用’之外的多个相同表头, 请重新选择（第1列“科目名称”、第5列“科目名称”）"),
            ("no direction and the table off", lambda: self.files[0]["mapping"].update(checkbox=False),
             "科目余额表中无借贷方向，请自定义科目借贷方向，并勾选"),
            ("no saved mapping", lambda: self.files[1].update(mapping="saved"), "没有为文件"),
            ("auto on a journal without a 科目名称 column", lambda: (
                write_xlsx(self.folder / "in" / "序时账.xlsx", [
                    ["日期", "凭证号", "摘要", "科目编码", "借方", "贷方"],
                    ["2023-01-05", "记-1", "收现", "1001", 50, 0]]),
                self.files[1].update(mapping="auto")),
             "序时账.xlsx（序时账）的自动识别有以下几处需要确认，未生成：\n未找到“科目名称”对应的列"),
            ("a journal whose continuation lines lack date and voucher number", lambda: write_xlsx(
                self.folder / "in" / "序时账.xlsx", [
                    ["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
                    ["2023-01-05", "记-1", "收现", "1001", "库存现金", 50, 0],
                    [None, None, "收现", "6001", "主营业务收入", 0, 50]]),
             "1行没有日期或凭证号，是否向下填充？"),
            ("keepBlankVoucherFields not a boolean", lambda: self.files[1].update(keepBlankVoucherFields="yes"),
             "“files[1].keepBlankVoucherFields”必须是 true 或 false"),
            ("a sheet the file does not hold", lambda: self.files[1].update(sheet="三月"),
             "序时账.xlsx”中没有名为“三月”且有数据的工作表（有数据的工作表：Sheet）"),
            ("one sheet listed twice", lambda: self.files.append(dict(self.files[1], sheet="Sheet")),
             "的工作表“Sheet”在任务文件中出现了两次"),
            ("a balance table without a journal", lambda: self.files.pop(1),
             "缺少序时账的数据"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                if change is None:
                    job = self.folder / "job.json"
                    job.write_text("{", encoding="utf-8")
                else:
                    change()
                    job = self.write_job()
                result = run_convert(job)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)

    def test_auto_applies_the_proposed_steps_and_skips_header_only_sheets(self):
        # Voucher fields on first lines only and 记-1 in one cell: "auto"
        # proposes fillDown and splitVoucher and converts; a second balance
        # sheet holding only its header is named and skipped.
        write_xlsx(self.folder / "in" / "序时账.xlsx", [
            ["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"],
            ["2023-01-05", "记-1", "收现", "1001", "库存现金", 50, 0],
            [None, None, "收现", "6001", "主营业务收入", 0, 50],
            ["2023-02-06", "记-2", "赊销", "112201", "客户甲", 200, 0],
            [None, None, "赊销", "6001", "主营业务收入", 0, 200],
        ])
        write_xlsx(self.folder / "in" / "空余额.xlsx", [
            ["科目余额表"],
            ["科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
        ])
        self.files[1]["mapping"] = "auto"
        self.files.append({"path": "空余额.xlsx", "sheetType": "辅助科目余额表", "mapping": "auto"})
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("空余额.xlsx（辅助科目余额表）只有表头，没有数据行，已跳过", result.stdout + result.stderr)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        journal = next(entry for entry in record["mappings"] if entry["path"].endswith("序时账.xlsx"))
        self.assertEqual(journal["source"], "auto")
        self.assertEqual([step["op"] for step in journal["mapping"]["steps"]], ["fillDown", "splitVoucher"])

    def test_a_missing_output_folder_is_refused_before_reading(self):
        result = run_convert(self.write_job(output="nowhere/前端数据.xlsx"))
        self.assertEqual(result.returncode, 2)
        self.assertIn("保存位置", result.stderr)
        self.assertNotIn("正在读取", result.stdout)

    def test_steps_reshape_exports_that_a_mapping_alone_cannot_read(self):
        # A balance with one row per account and currency, code and name in
        # one cell; a journal with the voucher only on each voucher's first
        # line, voucher word and number in one cell and one amount column
        # beside a direction column.
        write_xlsx(self.folder / "in" / "余额.xlsx", [
            ["科目", "币种", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"],
            ["1001 库存现金", "人民币", 100, 0, 50, 0, 150, 0],
            ["1001 库存现金", "美元", 10, 0, 0, 0, 10, 0],
            ["1122 应收账款", "人民币", 0, 0, 200, 0, 200, 0],
            ["112201客户甲", "人民币", 0, 0, 200, 0, 200, 0],
            ["4001 实收资本", "人民币", 0, 100, 0, 0, 0, 100],
            ["6001 主营业务收入", "人民币", 0, 0, 0, 250, 0, 250],
            ["合计", None, 110, 100, 250, 250, 360, 350],
        ])
        journal_lines = [
            ["日期", "凭证字号", "摘要", "科目", "方向", "金额"],
            ["2023-01-05", "记 - 1", "收现", "1001 库存现金", "借", 50],
            [None, None, "收现", "6001 主营业务收入", "贷", 50],
            ["2023-02-06", "转-0002", "赊销", "112201 客户甲", "借", 200],
            [None, None, "赊销", "6001 主营业务收入", "贷", 200],
        ]
        write_xlsx(self.folder / "in" / "序时账.xlsx", journal_lines)
        unused = {"title": "不适用", "label": "其他"}
        balance_columns = [unused, unused] + mapping(BALANCE_COLUMNS[2:])["columns_name"]
        journal_columns = [{"title": "记账时间", "label": "有则选"}, unused,
                           {"title": "业务说明", "label": "必选"}, unused, unused, unused]
        split_account = {"op": "splitCodeName", "column": 0, "into": ["科目编号", "科目名称"]}
        self.files = [
            {"path": "余额.xlsx", "sheetType": "科目余额表", "mapping": {
                "columns_name": balance_columns, "before_num": 1, "after_num": 1, "checkbox": True,
                "steps": [{"op": "keepRows", "column": 1, "equals": ["人民币"]}, split_account]}},
            {"path": "序时账.xlsx", "sheetType": "序时账", "mapping": {
                "columns_name": journal_columns, "year": 2023, "before_num": 1, "steps": [
                    {"op": "fillDown", "columns": [0, 1]},
                    {"op": "splitVoucher", "column": 1, "into": ["凭证种类", "凭证编号"]},
                    dict(split_account, column=3),
                    {"op": "splitByDirection", "amount": 5, "direction": 4,
                     "into": ["借方发生额", "贷方发生额"]}]}},
        ]
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The row accounting names the sheet's own rows: the 美元 row (row 3)
        # went by the step, the 合计 row (row 8) by after_num.
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        balance_rows = record["rows"][0]
        self.assertEqual(balance_rows["rows_in_sheet"], 8)
        self.assertEqual([(r["rule"], r["first_rows"]) for r in balance_rows["removed"]],
                         [("步骤筛选（保留行/剔除行）", [3]), ("表头行（剔除前多少行）", [1]),
                          ("表尾行（剔除后多少行）", [8])])
        self.assertEqual(balance_rows["total_row"]["row"], 8)
        book = openpyxl.load_workbook(self.folder / "out" / "前端数据-1.xlsx")
        balance = [[cell for cell in row[1:3]] for row in book["科目余额表-1"].iter_rows(min_row=5, values_only=True)]
        self.assertEqual(balance, [["1001", "库存现金"], ["1122", "应收账款"], ["112201", "客户甲"],
                                   ["4001", "实收资本"], ["6001", "主营业务收入"]])
        journal = [row for row in book["凭证表-1"].iter_rows(min_row=5, values_only=True) if any(row)]
        self.assertEqual(len(journal), 4)
        self.assertTrue(all("记" in row and "1" in row for row in journal[:2]), journal)
        self.assertTrue(all("转" in row and "0002" in row and "02" in row for row in journal[2:]), journal)

        # A direction that is neither side stops the run and names the row.
        self.files[1]["mapping"]["steps"][3]["credit"] = ["C"]
        result = run_convert(self.write_job(), extra=("--overwrite",))
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("序时账.xlsx（序时账）：第 3 行第 4 列的方向“贷”既不是借方也不是贷方", result.stderr)
        # The same sheet starting at row 4: the row a spreadsheet program shows.
        write_xlsx(self.folder / "in" / "序时账.xlsx", journal_lines, first_row=4)
        result = run_convert(self.write_job(), extra=("--overwrite",))
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("序时账.xlsx（序时账）：第 6 行第 4 列的方向“贷”既不是借方也不是贷方", result.stderr)
        # A column beyond the sheet names the step's member.
        self.files[1]["mapping"]["steps"][0]["columns"] = [0, 9]
        result = run_convert(self.write_job(), extra=("--overwrite",))
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("“files[1].mapping.steps[0].columns[1]”第 9 列不存在", result.stderr)

    def test_a_workbook_with_a_sheet_per_period_converts_sheet_by_sheet(self):
        book = openpyxl.Workbook()
        book.active.title = "说明"  # empty: not listed, and not the default
        header = ["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"]
        periods = {
            "一月": [["2023-01-05", "记-1", "收现", "1001", "库存现金", 50, 0],
                     ["2023-01-05", "记-1", "收现", "6001", "主营业务收入", 0, 50]],
            "二月": [["2023-02-06", "记-2", "赊销", "112201", "客户甲", 200, 0],
                     ["2023-02-06", "记-2", "赊销", "6001", "主营业务收入", 0, 200]],
        }
        for title, rows in periods.items():
            sheet = book.create_sheet(title)
            for row in [header] + rows:
                sheet.append(row)
        book.save(self.folder / "in" / "分月序时账.xlsx")
        journal_mapping = self.files[1]["mapping"]
        self.files[1:] = [
            {"path": "分月序时账.xlsx", "sheetType": "序时账", "mapping": journal_mapping},  # the first listed
            {"path": "分月序时账.xlsx", "sheet": "二月", "sheetType": "序时账", "mapping": journal_mapping},
        ]
        result = run_convert(self.write_job())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("正在读取 分月序时账.xlsx 的工作表“二月”（序时账）……", result.stdout.splitlines())
        output = openpyxl.load_workbook(self.folder / "out" / "前端数据-1.xlsx")
        vouchers = output["凭证表-1"]
        # Both sheets' lines are in the output: neither replaced the other.
        codes = sorted(vouchers.cell(row, 12).value for row in range(5, vouchers.max_row + 1)
                       if vouchers.cell(row, 12).value)
        self.assertEqual(codes, ["1001", "112201", "6001", "6001"])
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual([m["sheetName"] for m in record["mappings"][1:]], ["一月", "二月"])
        self.assertEqual([i["sheetName"] for i in record["inputs"][1:]], ["一月", "二月"])

    def test_a_saved_mapping_is_used(self):
        template_folder = self.folder / "tmp"
        template_folder.mkdir()
        source = str(self.folder / "in" / "序时账.xlsx")
        saved = dict(mapping(JOURNAL_COLUMNS, year=2023, before_num=1),
                     account_num="1000", account_name="客商辅助", after_num=0, column_name="", keywords="",
                     borrow_direction=["借", "贷"], checkbox=False)
        (template_folder / "tabrivo_temp.json").write_text(
            json.dumps({source: {"序时账": saved}}, ensure_ascii=False), encoding="utf-8")
        self.files[1]["mapping"] = "saved"
        result = run_convert(self.write_job(), env_dir=template_folder)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual(record["mappings"][1]["source"], "saved")

    def test_auto_takes_the_mapping_remembered_for_the_layout(self):
        # The journal's header as a page confirmed it once, in another file,
        # with a keyword filter of the user's that recognition would not propose.
        data_folder = self.folder / "tmp"
        (data_folder / "tabrivo").mkdir(parents=True, mode=0o700)
        remembered = mapping(JOURNAL_COLUMNS, before_num=1, after_num=0, column_name="业务说明", keywords="作废")
        layouts = {"layouts": [{"sheetType": "序时账", "columns": 7,
                                "header": [["日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"]],
                                "gap": 0, "lastUsed": "2026-01-01T00:00:00Z", "mapping": remembered}]}
        layouts_file = data_folder / "tabrivo" / "tabrivo_layouts.json"
        layouts_file.write_text(json.dumps(layouts, ensure_ascii=False), encoding="utf-8")
        layouts_file.chmod(0o600)
        self.files[1]["mapping"] = "auto"
        result = run_convert(self.write_job(), env_dir=data_folder)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        used = record["mappings"][1]
        self.assertEqual(used["source"], "remembered")
        self.assertEqual((used["mapping"]["column_name"], used["mapping"]["keywords"]), ("业务说明", "作废"))
        # The year comes from the sheet's dates, never from the remembered mapping.
        self.assertEqual(used["mapping"]["year"], 2023)

    def test_a_run_never_writes_what_it_reads(self):
        # Each case: how the job is set up, and the file the run would have written over.
        def input_named_like_an_output():
            (self.folder / "in" / "余额.xlsx").rename(self.folder / "in" / "data-1.xlsx")
            self.files[0]["path"] = "data-1.xlsx"
            return self.write_job(output="in/data.xlsx"), (), self.folder / "in" / "data-1.xlsx", "输入文件"

        def input_hit_through_output_option():
            (self.folder / "in" / "序时账.xlsx").rename(self.folder / "in" / "data-2.xlsx")
            self.files[1]["path"] = "data-2.xlsx"
            return self.write_job(), ("--output", str(self.folder / "in" / "data.xlsx")), \
                self.folder / "in" / "data-2.xlsx", "输入文件"

        def job_named_like_the_run_record():
            job = self.write_job(output="out.xlsx", folder="in")
            renamed = self.folder / "out-manifest.json"
            job.rename(renamed)
            return renamed, (), renamed, "任务文件"

        def job_named_like_the_check_report():
            job = self.write_job(output="out.xlsx", folder="in")
            renamed = self.folder / "out-检查报告.html"
            job.rename(renamed)
            return renamed, (), renamed, "任务文件"

        def run_record_linked_to_the_template():
            # XDG_DATA_HOME is the test's folder (run_convert).
            (self.folder / "tabrivo").mkdir(mode=0o700)
            template = self.folder / "tabrivo" / "tabrivo_temp.json"
            template.write_text("{}", encoding="utf-8")
            (self.folder / "out" / "前端数据-manifest.json").symlink_to(template)
            return self.write_job(), (), template, "对应关系模板文件"

        for name, arrange in [
            ("an input named like an output", input_named_like_an_output),
            ("an input hit through --output", input_hit_through_output_option),
            ("the job file named like the run record", job_named_like_the_run_record),
            ("the job file named like the check report", job_named_like_the_check_report),
            ("the run record a link to the template file", run_record_linked_to_the_template),
        ]:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                job, extra, kept, role = arrange()
                before = sha256(kept)
                result = run_convert(job, env_dir=self.folder, extra=extra)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(f"会覆盖{role}“{kept}”", result.stderr)
                self.assertNotIn("正在读取", result.stdout)
                self.assertEqual(sha256(kept), before)

    def test_numbered_outputs_already_there_are_replaced_only_with_overwrite(self):
        first = run_convert(self.write_job())
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        output = self.folder / "out" / "前端数据-1.xlsx"
        written = sha256(output)

        again = run_convert(self.write_job())
        self.assertEqual(again.returncode, 2, again.stdout + again.stderr)
        self.assertIn("以下输出文件已存在，转换未开始", again.stderr)
        self.assertIn(str(output), again.stderr)
        self.assertIn("--overwrite", again.stderr)
        self.assertEqual(sha256(output), written)

        # A file of an earlier run that wrote more is named, never counted as this run's.
        stale = self.folder / "out" / "前端数据-3.xlsx"
        stale.write_bytes(output.read_bytes())
        replaced = run_convert(self.write_job(), extra=("--overwrite",))
        self.assertEqual(replaced.returncode, 0, replaced.stdout + replaced.stderr)
        self.assertIn("另有之前生成的 前端数据-3.xlsx", replaced.stdout)
        record = json.loads((self.folder / "out" / "前端数据-manifest.json").read_text(encoding="utf-8"))
        self.assertEqual([Path(o["path"]).name for o in record["outputs"]], ["前端数据-1.xlsx"])
        # Nothing of the temporary files is left beside the outputs.
        self.assertEqual(sorted(p.name for p in (self.folder / "out").iterdir()),
                         ["前端数据-1.xlsx", "前端数据-3.xlsx", "前端数据-manifest.json", "前端数据-检查报告.html"])

    def test_a_run_killed_between_its_outputs_and_its_record_never_looks_complete(self):
        first = run_convert(self.write_job())
        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        record = self.folder / "out" / "前端数据-manifest.json"
        earlier = json.loads(record.read_text(encoding="utf-8"))["started"]
        time.sleep(1.1)  # the record's times are in whole seconds
        # Killed the moment the first new output exists: the earlier record
        # must already be gone.
        job = self.write_job()
        env = dict(os.environ, TMPDIR=str(self.folder), XDG_DATA_HOME=str(self.folder), XDG_RUNTIME_DIR="")
        output = self.folder / "out" / "前端数据-1.xlsx"
        output.unlink()
        process = subprocess.Popen([TABRIVO, "convert", str(job), "--overwrite"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 300
            while not output.exists() and process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.005)
            process.kill()
        finally:
            process.wait()
        self.assertTrue(output.exists(), "the run ended before writing its output")
        if record.exists():
            # Only this run's own record, written last, may stand beside its outputs.
            written = json.loads(record.read_text(encoding="utf-8"))
            self.assertNotEqual(written["started"], earlier, "the earlier run's record vouches for the new output")
            self.assertEqual([o["sha256"] for o in written["outputs"]], [sha256(output)])

    def test_output_names_that_are_no_text_or_no_ordinary_folder_are_refused(self):
        cases = [
            (os.fsdecode(bytes(self.folder / "out") + b"/\xbf\xc6.xlsx"), "的名称不是有效的 UTF-8 文本"),
            ("/dev/full.xlsx", "保存位置“/dev”是系统的设备或内核文件夹"),
        ]
        for output, message in cases:
            with self.subTest(output):
                result = run_convert(self.write_job(), output=output)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn("程序内部错误", result.stderr)
        self.assertFalse(Path("/dev/full-1.xlsx").exists())

    def test_the_output_option_follows_the_job_files_rules(self):
        for output in ["/", str(self.folder / "out" / "x.txt"), str(self.folder / "out" / ".xlsx")]:
            with self.subTest(output):
                result = run_convert(self.write_job(), output=output)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn("必须是以 .xlsx 结尾的文件路径", result.stderr)
                self.assertNotIn("正在读取", result.stdout)


if __name__ == "__main__":
    TABRIVO = sys.argv.pop(1)
    ROOT = Path(sys.argv.pop(1))
    unittest.main(verbosity=2)
