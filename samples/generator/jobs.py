"""The job file of each sample folder: balance style, folder, output and the
mapping of each sheet, in the members of a saved mapping template."""

import json

from .layouts import (direction_aux_balance, direction_aux_detail, direction_balance, direction_journal,
                      ji_number, month_number, month_two_digits, signed_aux_balance, signed_aux_detail,
                      signed_balance, signed_journal, two_columns_aux_balance, two_columns_aux_detail,
                      two_columns_balance, two_columns_journal, type_number)
from .books import AUX_TYPE_CODE, AUX_TYPE_NAME, DEFAULT_BORROW, YEAR

def cols(*pairs):
    return [{"title": t, "label": l} for t, l in pairs]


NA = ("不适用", "其他")


def mapping(columns, before, after, column_name="", keywords="", year=YEAR, checkbox=False, preset=None,
            steps=None):
    result = {"columns_name": columns, "year": year, "account_num": AUX_TYPE_CODE, "account_name": AUX_TYPE_NAME,
              "before_num": before, "after_num": after, "column_name": column_name, "keywords": keywords,
              "borrow_direction": list(DEFAULT_BORROW), "checkbox": checkbox}
    # Written only when it is not the default, as a saved mapping writes it.
    if preset is not None:
        result["direction_preset"] = preset
    if steps:
        result["steps"] = steps
    return result


def split_voucher(column):
    """记-1 in one cell: the voucher word to 凭证种类, the number to 凭证编号."""
    return [{"op": "splitVoucher", "column": column, "into": ["凭证种类", "凭证编号"]}]


STYLES = {
    "two-columns": "余额分借贷两列",
    "direction-column": "余额以借贷列反应方向",
    "signed": "余额以正负反应借贷方向",
}


def folder_sheets(name, books, figs, items):
    """The four sheets of one folder with the mapping of each."""
    if name == "two-columns":
        return [
            (two_columns_balance(figs), "科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), NA,
                ("期初余额借方数", "必选"), ("期初余额贷方数", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), ("期末余额借方数", "必选"), ("期末余额贷方数", "必选")),
                # The books follow the enterprise chart: under the first-digit
                # table its 6602 管理费用 would be given 贷.
                4, 1, "科目编号", "小计#合计", checkbox=True, preset="enterprise")),
            (two_columns_journal(books), "序时账", mapping(cols(
                ("记账时间", "有则选"), NA, ("业务说明", "必选"), ("科目编号", "必选"),
                ("科目名称", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), NA, NA), 3, 1,
                steps=split_voucher(1))),
            (two_columns_aux_balance(items), "辅助科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
                ("期初借方", "必选"), ("期初贷方", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"),
                ("期末借方", "必选"), ("期末贷方", "必选")), 4, 1, "核算项目名称", "小计#合计")),
            (two_columns_aux_detail(books, items), "辅助明细账", mapping(cols(
                ("记账时间", "有则选"), NA, ("科目编号", "必选"), ("科目名称", "有则选"),
                ("核算项目ID", "必选"), ("核算项目名称", "必选"), ("业务说明", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), NA, NA), 3, 0, "业务说明", "期初余额#本年累计", steps=split_voucher(1))),
        ]
    if name == "direction-column":
        return [
            (direction_balance(figs), "科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("借贷方向", "有则选"), ("期初方向", "必选"),
                ("期初余额", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末方向", "有则选"),
                ("期末余额", "必选")), 4, 1)),
            (direction_journal(books), "序时账", mapping(cols(
                ("记账时间", "有则选"), ("凭证种类", "有则选"), ("凭证编号", "必选"), ("编号", "有则选"),
                ("业务说明", "必选"), ("科目编号", "必选"), ("科目名称", "必选"), ("借方发生额", "必选"),
                ("贷方发生额", "必选"), NA), 3, 0)),
            (direction_aux_balance(items), "辅助科目余额表", mapping(cols(
                ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
                ("期初方向", "必选"), ("期初数", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"),
                ("期末方向", "有则选"), ("期末数", "必选")), 4, 1)),
            (direction_aux_detail(books), "辅助明细账", mapping(cols(
                ("记账时间", "有则选"), ("凭证种类", "有则选"), ("凭证编号", "必选"), ("业务说明", "必选"),
                ("科目编号", "必选"), ("科目名称", "有则选"), ("核算项目ID", "必选"), ("核算项目名称", "必选"),
                ("借方发生额", "必选"), ("贷方发生额", "必选")), 2, 1)),
        ]
    return [
        (signed_balance(figs), "科目余额表", mapping(cols(
            ("科目编号", "必选"), ("科目名称", "必选"), ("借贷方向", "有则选"), ("期初数", "必选"),
            ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末数", "必选")), 4, 0, "科目名称", "合计")),
        (signed_journal(books), "序时账", mapping(cols(
            ("会计年", "有则选"), ("会计月", "有则选"), ("会计日", "其他"), NA,
            ("业务说明", "必选"), ("科目编号", "必选"), ("科目名称", "必选"), ("借方发生额", "必选"),
            ("贷方发生额", "必选")), 2, 1, steps=split_voucher(3))),
        (signed_aux_balance(items), "辅助科目余额表", mapping(cols(
            ("科目编号", "必选"), ("科目名称", "必选"), ("核算项目编号", "必选"), ("核算项目名称", "必选"),
            ("期初数", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选"), ("期末数", "必选")), 2, 0)),
        (signed_aux_detail(books), "辅助明细账", mapping(cols(
            ("会计年", "有则选"), ("会计月", "有则选"), ("会计日", "其他"), NA,
            ("科目编号", "必选"), ("科目名称", "有则选"), ("核算项目ID", "必选"), ("核算项目名称", "必选"),
            ("业务说明", "必选"), ("借方发生额", "必选"), ("贷方发生额", "必选")), 2, 0, steps=split_voucher(3))),
    ]


KEY_FORMS = {
    "two-columns": (month_two_digits, ji_number),
    "direction-column": (month_two_digits, type_number),
    "signed": (month_number, ji_number),
}


def write_job(path, style, folder_rel, output_rel, entries, automatic=False):
    """automatic: every file's mapping is "auto", recognised from its header."""
    job = {"balanceStyle": style, "folder": folder_rel, "output": output_rel,
           "files": [{"path": s.file, "sheetType": t, "mapping": "auto" if automatic else m}
                     for s, t, m in entries]}
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(job_text(job))


def job_text(job):
    """Pretty JSON with one line per mapped column, so a job reads like the
    sheet it maps."""
    def j(value):
        return json.dumps(value, ensure_ascii=False)

    out = ["{"]
    for key in ("balanceStyle", "folder", "output"):
        out.append(f"  {j(key)}: {j(job[key])},")
    out.append('  "files": [')
    for n, f in enumerate(job["files"]):
        out.append("    {")
        out.append(f'      "path": {j(f["path"])},')
        out.append(f'      "sheetType": {j(f["sheetType"])},')
        m = f["mapping"]
        if isinstance(m, str):
            out.append(f'      "mapping": {j(m)}')
            out.append("    }" + ("," if n + 1 < len(job["files"]) else ""))
            continue
        out.append('      "mapping": {')
        out.append('        "columns_name": [')
        out.append(",\n".join(f"          {j(c)}" for c in m["columns_name"]))
        out.append("        ],")
        rest = [k for k in m if k != "columns_name"]
        out.append(",\n".join(f"        {j(k)}: {j(m[k])}" for k in rest))
        out.append("      }")
        out.append("    }" + ("," if n + 1 < len(job["files"]) else ""))
    out.append("  ]")
    out.append("}")
    text = "\n".join(out) + "\n"
    assert json.loads(text) == job
    return text
